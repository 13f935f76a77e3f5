#!/usr/bin/python
# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: device_facts
short_description: List the Tarq devices the managed host finds on its network segment
description:
  - Runs C(quillmere-cli discover --json) on the managed host and sets the fact C(quillmere_devices), the devices
    that answered its discovery, one dictionary per device with every key the command line lists.
  - The discovery's multicast never leaves its segment, so the managed host stands for its segment; put one host
    per site or VLAN into the inventory.
  - Changes nothing on the devices.
author:
  - The Quillmere authors (!UNKNOWN)
extends_documentation_fragment:
  - quillmere.sites.cli
notes:
  - Check mode is supported; the discovery changes nothing.
seealso:
  - module: quillmere.sites.device_settings
  - module: quillmere.sites.device_reboot
'''

EXAMPLES = r'''
- name: List the devices of each site
  quillmere.sites.device_facts:
    adapter: eth1

- name: Show them
  ansible.builtin.debug:
    msg: "{{ item.mac }} {{ item.ip }} {{ item.name }}"
  loop: "{{ quillmere_devices }}"

- name: The devices that have no address yet
  ansible.builtin.debug:
    msg: "{{ quillmere_devices | selectattr('ip', 'equalto', '0.0.0.0') | map(attribute='mac') | list }}"
'''

RETURN = r'''
ansible_facts:
  description: The facts set.
  returned: always
  type: complex
  contains:
    quillmere_devices:
      description:
        - The devices that answered, sorted by address, as C(quillmere-cli discover --json) lists them.
        - Keys a newer command line adds (such as the adapter a device answered on) are passed on as they are.
      returned: always
      type: list
      elements: dict
      sample:
        - ip: 192.168.1.20
          mac: 00:0A:1B:FF:80:7F
          name: Lobby camera
          product: Tarq NB-100 Network Bridge
          productCode: 1
          auxCode: 0
          auxText: ""
          productText: ""
          subnetMask: 255.255.255.0
          gateway: 192.168.1.1
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmere.sites.plugins.module_utils.quillmere_cli import QuillmereCli, SHARED_OPTIONS


def main():
    module = AnsibleModule(argument_spec=dict(SHARED_OPTIONS), supports_check_mode=True)
    devices = QuillmereCli(module).discover()
    module.exit_json(changed=False, ansible_facts=dict(quillmere_devices=devices))


if __name__ == '__main__':
    main()
