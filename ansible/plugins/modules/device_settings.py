#!/usr/bin/python
# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: device_settings
short_description: Give a Tarq device its IPv4 address, subnet mask and gateway, found by its MAC
description:
  - Makes sure the device with the given MAC address, found by a discovery on the managed host's network segment,
    has the given IPv4 address, subnet mask and gateway.
  - A device that has them already is left alone (C(ok)). Otherwise C(quillmere-cli set-ip) gives them to it and the
    change counts (C(changed)) only once a new discovery lists the device with them. A device the command line
    cannot configure, or that is not listed with the new settings in time, fails the task with the command line's
    message and exit status.
  - The command line checks the settings before it sends anything (a mask with gaps, a gateway outside the subnet,
    an address another device uses and so on), as C(man quillmere-cli) says.
  - The default password (the C(DefaultPassword) setting of the managed host's user) is tried first; a device that
    refuses it is asked again with I(password), which reaches the command line on its standard input, never on its
    command line, and which Ansible keeps out of its output and logs.
author:
  - The Quillmere authors (!UNKNOWN)
requirements:
  - The C(quillmere-cli) package on the managed host.
options:
  mac:
    description:
      - The device's MAC address, as 00:0A:1B:FF:80:7F, 00-0A-1B-FF-80-7F, 000a.1bff.807f or 000A1BFF807F.
    type: str
    required: true
  address:
    description:
      - The device's new IPv4 address, or ADDRESS/BITS, which gives the subnet mask too.
    type: str
    required: true
  mask:
    description:
      - The new subnet mask; required unless I(address) is given as ADDRESS/BITS.
    type: str
  gateway:
    description:
      - The new default gateway; C(0.0.0.0) for none.
    type: str
    required: true
  password:
    description:
      - The device's password, tried when the device refuses the default one. Keep it in Ansible Vault.
    type: str
  force:
    description:
      - Also send settings that are only probably wrong (a gateway outside the subnet, an address another device
        uses). Settings that would leave the device unreachable are never sent.
    type: bool
    default: false
  probe:
    description:
      - After the change, wait for the device to answer on its web port at its new address; a device that does not
        fails the task (it has been changed all the same).
    type: bool
    default: true
  wait_timeout:
    description:
      - How many seconds the discoveries after the change go on looking for the device with its new settings.
    type: int
    default: 60
  executable:
    description:
      - The command line on the managed host, by name (looked up in the PATH) or by path.
    type: str
    default: quillmere-cli
  adapter:
    description:
      - The managed host's adapter that faces the devices, by its IPv4 address or its interface name.
    type: str
  quiet_wait:
    description:
      - Each discovery ends after this many milliseconds without a reply (the command line's default is 1000).
    type: int
  max_wait:
    description:
      - Each discovery ends at the latest this many milliseconds after its request.
    type: int
notes:
  - Check mode is the command line's dry run, C(quillmere-cli apply --dry-run); it reports whether the device would
    be changed and what the command line would refuse, and sends nothing but the discovery.
  - With C(--diff) the task shows the device's settings before and after.
seealso:
  - module: quillmere.sites.device_facts
  - module: quillmere.sites.device_reboot
'''

EXAMPLES = r'''
- name: The lobby camera's address
  quillmere.sites.device_settings:
    mac: 00:0A:1B:FF:80:7F
    address: 192.168.1.20/24
    gateway: 192.168.1.1
    adapter: eth1
    password: "{{ quillmere_password }}"

- name: Every device of the site's plan
  quillmere.sites.device_settings:
    mac: "{{ item.mac }}"
    address: "{{ item.address }}"
    mask: "{{ item.mask }}"
    gateway: "{{ item.gateway }}"
    password: "{{ quillmere_password | default(omit) }}"
  loop: "{{ quillmere_plan }}"
  loop_control:
    label: "{{ item.mac }} {{ item.address }}"
'''

RETURN = r'''
device:
  description:
    - The device as the last discovery listed it (after a change, with its new settings), with every key the
      command line lists; see M(quillmere.sites.device_facts).
  returned: when the device was found
  type: dict
settings:
  description: The settings asked for.
  returned: when they are valid
  type: dict
  sample: {address: 192.168.1.20, mask: 255.255.255.0, gateway: 192.168.1.1}
rc:
  description: The command line's exit status (see C(man quillmere-cli)).
  returned: on failure
  type: int
result:
  description: The command line's word for its outcome, such as C(refused) or C(not-found).
  returned: on failure, when the command line said
  type: str
device_message:
  description: What a refusing device said, as the device sent it.
  returned: on failure, when the command line said
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmere.sites.plugins.module_utils.quillmere_cli import (
    EXIT_NOT_ANSWERING, EXIT_NOT_FOUND, PASSWORD_OPTIONS, SHARED_OPTIONS, QuillmereCli, device_settings,
    normalized_mac, planned_settings)


def plan_line(mac, settings):
    """The settings as one line of the command line's plan."""
    return '%s,%s,%s,%s\n' % (mac, settings['address'], settings['mask'], settings['gateway'])


def set_ip_arguments(mac, settings, params):
    arguments = ['set-ip', mac, settings['address'], settings['mask'], settings['gateway']]
    if params['force']:
        arguments.append('--force')
    if not params['probe']:
        arguments.append('--no-probe')
    return arguments


def main():
    argument_spec = dict(
        mac=dict(type='str', required=True),
        address=dict(type='str', required=True),
        mask=dict(type='str'),
        gateway=dict(type='str', required=True),
        force=dict(type='bool', default=False),
        probe=dict(type='bool', default=True),
        wait_timeout=dict(type='int', default=60),
    )
    argument_spec.update(SHARED_OPTIONS)
    argument_spec.update(PASSWORD_OPTIONS)
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params

    mac = normalized_mac(params['mac'])
    if mac is None:
        module.fail_json(msg='mac %r is not a MAC address' % params['mac'])
    settings = planned_settings(params['address'], params['mask'], params['gateway'])
    if not isinstance(settings, dict):
        module.fail_json(msg=settings)

    cli = QuillmereCli(module)
    device = cli.find(mac)
    if device is None:
        module.fail_json(msg='no device with the MAC %s answered the discovery on this host' % mac,
                         rc=EXIT_NOT_FOUND, result='not-found', settings=settings)
    before = device_settings(device)
    if before == settings:
        module.exit_json(changed=False, device=device, settings=settings)
    diff = dict(before=before, after=settings, before_header=mac, after_header=mac)

    if module.check_mode:
        dry_run = cli.run(['apply', '--dry-run', '-'] + (['--force'] if params['force'] else []),
                          plan_line(mac, settings).encode('ascii'))
        if dry_run.rc != 0:
            module.fail_json(device=device, settings=settings, **dry_run.failure())
        module.exit_json(changed=True, device=device, settings=settings, diff=diff, msg=dry_run.message())

    outcome = cli.run_with_password(set_ip_arguments(mac, settings, params))
    if outcome.rc not in (0, EXIT_NOT_ANSWERING):
        module.fail_json(changed=False, device=device, settings=settings, **outcome.failure())
    # The device took the settings; only a discovery that lists it with them shows they hold.
    confirmed = cli.wait_for(mac, params['wait_timeout'], lambda listed: device_settings(listed) == settings)
    if confirmed is None:
        module.fail_json(changed=True, settings=settings, diff=diff,
                         msg='%s took the settings, but no discovery found it again within %d seconds'
                             % (mac, params['wait_timeout']))
    if device_settings(confirmed) != settings:
        module.fail_json(changed=True, device=confirmed, settings=settings, diff=diff,
                         msg='%s took the settings, but a discovery lists it with address %s, mask %s, gateway %s'
                             % ((mac,) + tuple(device_settings(confirmed)[key]
                                               for key in ('address', 'mask', 'gateway'))))
    if outcome.rc != 0:
        module.fail_json(changed=True, device=confirmed, settings=settings, diff=diff, **outcome.failure())
    module.exit_json(changed=True, device=confirmed, settings=settings, diff=diff, msg=outcome.message())


if __name__ == '__main__':
    main()
