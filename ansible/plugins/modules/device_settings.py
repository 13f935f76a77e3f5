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
  - A device that has them already is left alone (C(ok)). Otherwise C(quillmere-cli apply) gives them to it, as
    one line of a plan, and the change counts (C(changed)) once the command line has found the device by its MAC
    at the new settings. A device the command line cannot configure, or that is not found at the new settings in
    time, fails the task with the command line's message and exit status.
  - The command line checks the settings before it sends anything (a mask with gaps, a gateway outside the subnet,
    an address another device uses and so on), as C(man quillmere-cli) says.
  - The default password (the C(DefaultPassword) setting of the managed host's user) is tried first; a device that
    refuses it is asked again with I(password), which reaches the command line on its standard input, never on its
    command line, and which Ansible keeps out of its output and logs.
author:
  - The Quillmere authors (!UNKNOWN)
options:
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
  force:
    description:
      - Also send settings that are only probably wrong (a gateway outside the subnet, an address another device
        uses). Settings that would leave the device unreachable are never sent.
    type: bool
    default: false
  probe:
    description:
      - After the change, also check that the device's web page answers at its new address; a device whose page
        does not fails the task (it has been changed all the same).
    type: bool
    default: false
  wait_timeout:
    description:
      - How many seconds the command line goes on looking for the device at its new settings after the change,
        its restart included.
    type: int
    default: 60
extends_documentation_fragment:
  - quillmere.sites.cli
  - quillmere.sites.cli.device
notes:
  - Check mode is the command line's dry run, C(quillmere-cli apply --dry-run); it reports whether the device would
    be changed and what the command line would refuse, and sends nothing but discoveries.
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
    - The device as the discovery listed it (after a change, with its new settings), with every key the command
      line lists; see M(quillmere.sites.device_facts).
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

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmere.sites.plugins.module_utils.quillmere_cli import (
    EXIT_NOT_ANSWERING, EXIT_NOT_CONFIRMED, DEVICE_OPTIONS, SHARED_OPTIONS, QuillmereCli, device_settings,
    planned_settings)

# Exit statuses after which the device has the new settings, whatever else went wrong.
CHANGED_ALL_THE_SAME = (EXIT_NOT_ANSWERING, EXIT_NOT_CONFIRMED)


def write_plan(module, mac, settings):
    """The settings as a one-line plan for quillmere-cli apply, in the module's own temporary folder."""
    path = os.path.join(module.tmpdir, 'plan.csv')
    with open(path, 'w') as plan:
        plan.write('%s,%s,%s,%s\n' % (mac, settings['address'], settings['mask'], settings['gateway']))
    return path


def apply_arguments(plan, params, dry_run):
    arguments = ['apply', plan, '--confirm-limit', str(params['wait_timeout'] * 1000),
                 '--probe' if params['probe'] else '--no-probe']
    if params['force']:
        arguments.append('--force')
    if dry_run:
        arguments.append('--dry-run')
    return arguments


def main():
    argument_spec = dict(
        address=dict(type='str', required=True),
        mask=dict(type='str'),
        gateway=dict(type='str', required=True),
        force=dict(type='bool', default=False),
        probe=dict(type='bool', default=False),
        wait_timeout=dict(type='int', default=60),
    )
    argument_spec.update(SHARED_OPTIONS)
    argument_spec.update(DEVICE_OPTIONS)
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params

    cli = QuillmereCli(module)
    mac = cli.mac()
    settings = planned_settings(params['address'], params['mask'], params['gateway'])
    if not isinstance(settings, dict):
        module.fail_json(msg=settings)

    # The device as it is, for the diff; apply itself leaves it alone when it is at the settings already.
    device = cli.listed(mac, settings=settings)
    if device_settings(device) == settings:
        module.exit_json(changed=False, device=device, settings=settings)
    diff = dict(before=device_settings(device), after=settings, before_header=mac, after_header=mac)

    arguments = apply_arguments(write_plan(module, mac, settings), params, module.check_mode)
    outcome = cli.run(arguments) if module.check_mode else cli.run_with_password(arguments)
    changed = outcome.outcome().get('result') != 'unchanged'
    if outcome.rc != 0:
        changed = outcome.rc in CHANGED_ALL_THE_SAME and not module.check_mode
        module.fail_json(changed=changed, device=device, settings=settings, diff=diff, **outcome.failure())
    if not module.check_mode and changed:
        # apply found it at them before it said ok.
        device = dict(device, ip=settings['address'], subnetMask=settings['mask'], gateway=settings['gateway'])
    module.exit_json(changed=changed, device=device, settings=settings, diff=diff if changed else {},
                     msg=outcome.message())


if __name__ == '__main__':
    main()
