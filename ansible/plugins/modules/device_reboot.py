#!/usr/bin/python
# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: device_reboot
short_description: Restart a Tarq device, found by its MAC
description:
  - Finds the device with the given MAC address by a discovery on the managed host's network segment and asks it
    to restart with C(quillmere-cli reboot), then waits until a discovery lists the device again.
  - A restart always counts as a change. A device that is not found, refuses or does not come back fails the task
    with the command line's message and exit status.
  - The default password is tried first; a device that refuses it is asked again with I(password), which reaches
    the command line on its standard input, never on its command line.
author:
  - The Quillmere authors (!UNKNOWN)
options:
  wait:
    description:
      - Wait until a discovery lists the device again after its restart.
    type: bool
    default: true
  wait_timeout:
    description:
      - How many seconds the discoveries after the restart go on looking for the device.
    type: int
    default: 60
extends_documentation_fragment:
  - quillmere.sites.cli
  - quillmere.sites.cli.device
notes:
  - In check mode the device is looked up and not restarted.
seealso:
  - module: quillmere.sites.device_facts
  - module: quillmere.sites.device_settings
'''

EXAMPLES = r'''
- name: Restart the lobby camera
  quillmere.sites.device_reboot:
    mac: 00:0A:1B:FF:80:7F
    adapter: eth1
    password: "{{ quillmere_password | default(omit) }}"
'''

RETURN = r'''
device:
  description: The device as the last discovery listed it, with every key the command line lists.
  returned: when the device was found
  type: dict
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
    DEVICE_OPTIONS, SHARED_OPTIONS, QuillmereCli)


def main():
    argument_spec = dict(
        wait=dict(type='bool', default=True),
        wait_timeout=dict(type='int', default=60),
    )
    argument_spec.update(SHARED_OPTIONS)
    argument_spec.update(DEVICE_OPTIONS)
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params

    cli = QuillmereCli(module)
    mac = cli.mac()
    if module.check_mode:
        device = cli.listed(mac)
        module.exit_json(changed=True, device=device, msg='%s would restart' % mac)

    outcome = cli.run_with_password(['reboot', mac])
    if outcome.rc != 0:
        module.fail_json(**outcome.failure())
    if not params['wait']:
        module.exit_json(changed=True, msg=outcome.message())
    device = cli.wait_for(mac, params['wait_timeout'], lambda listed: True)
    if device is None:
        module.fail_json(changed=True, msg='%s restarted, but no discovery found it again within %d seconds'
                                           % (mac, params['wait_timeout']))
    module.exit_json(changed=True, device=device, msg=outcome.message())


if __name__ == '__main__':
    main()
