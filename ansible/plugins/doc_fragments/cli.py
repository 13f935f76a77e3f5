# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The options of module_utils/quillmere_cli.py that every module takes.
    DOCUMENTATION = r'''
options:
  executable:
    description:
      - The command line on the managed host, by name (looked up in the PATH) or by path.
    type: str
    default: quillmere-cli
  adapter:
    description:
      - The managed host's adapter that faces the devices, by its IPv4 address or its interface name, as
        C(quillmere-cli --adapter) takes it; C(all) searches every adapter at once.
      - Without it the host's system chooses, which on a host with a default route elsewhere may be the wrong
        segment.
    type: str
  quiet_wait:
    description:
      - Each discovery ends after this many milliseconds without a reply (the command line's default is 1000).
    type: int
  max_wait:
    description:
      - Each discovery ends at the latest this many milliseconds after its request, even while replies keep coming.
    type: int
requirements:
  - The C(quillmere-cli) package on the managed host.
'''

    # The device by its MAC, and its password, for the modules that change or restart one.
    DEVICE = r'''
options:
  password:
    description:
      - The device's password, tried when the device refuses the default one (the C(DefaultPassword) setting of the
        managed host's user). It reaches the command line on its standard input, never on its command line, and
        Ansible keeps it out of its output and logs. Keep it in Ansible Vault.
    type: str
  mac:
    description:
      - The device's MAC address, as 00:0A:1B:FF:80:7F, 00-0A-1B-FF-80-7F, 000a.1bff.807f or 000A1BFF807F.
    type: str
    required: true
'''
