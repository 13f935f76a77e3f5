# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

"""Running quillmere-cli on the managed host, for the modules of this collection.

Every module runs the installed command line with --json and reads what it
prints; the command line does the protocol, the checks and the waits. A
device's password goes to it on standard input, never on its command line.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import ipaddress
import json
import re
import subprocess
import time

# The options every module shares: where the command line is and how it searches.
SHARED_OPTIONS = dict(
    executable=dict(type='str', default='quillmere-cli'),
    adapter=dict(type='str'),
    quiet_wait=dict(type='int'),
    max_wait=dict(type='int'),
)

# The options of the modules that change or restart a device.
DEVICE_OPTIONS = dict(
    mac=dict(type='str', required=True),
    password=dict(type='str', no_log=True),
)

# The command line's exit statuses that the modules tell apart.
EXIT_NOT_FOUND = 5
EXIT_NOT_ANSWERING = 7   # changed, but its page does not answer
EXIT_NOT_CONFIRMED = 8   # changed, but not found at its new settings afterwards

# The spellings of a MAC the command line takes: 00:0A:1B:FF:80:7F,
# 00-0A-1B-FF-80-7F, 000a.1bff.807f and 000A1BFF807F.
_MAC_FORMS = (
    re.compile(r'^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$'),
    re.compile(r'^[0-9A-Fa-f]{2}(-[0-9A-Fa-f]{2}){5}$'),
    re.compile(r'^[0-9A-Fa-f]{4}(\.[0-9A-Fa-f]{4}){2}$'),
    re.compile(r'^[0-9A-Fa-f]{12}$'),
)


def normalized_mac(text):
    """The MAC as the command line writes it (upper case, colons); None when it is none."""
    text = text.strip()
    if not any(form.match(text) for form in _MAC_FORMS):
        return None
    digits = re.sub(r'[^0-9A-Fa-f]', '', text).upper()
    return ':'.join(digits[i:i + 2] for i in range(0, 12, 2))


def dotted_quad(text):
    """The address as a plain dotted quad; None when it is not an IPv4 address."""
    try:
        return str(ipaddress.IPv4Address(text.strip()))
    except ValueError:
        return None


def planned_settings(address, mask, gateway):
    """The settings a plan gives, as the command line lists them.

    ADDRESS may be ADDRESS/BITS, which gives the mask. Returns a dict with
    the keys address, mask and gateway, or a text saying what is wrong.
    """
    if address is None or not address.strip():
        return 'address is required'
    address = address.strip()
    if '/' in address:
        if mask:
            return 'address %s gives the mask already: leave out mask' % address
        try:
            interface = ipaddress.IPv4Interface(address)
        except ValueError:
            return 'address %r is not an IPv4 address nor one with /BITS' % address
        address, mask = str(interface.ip), str(interface.netmask)
    elif not mask:
        return 'mask is required unless the address is given as ADDRESS/BITS'
    settings = {}
    for key, value in (('address', address), ('mask', mask), ('gateway', gateway)):
        if value is None:
            return '%s is required (0.0.0.0 for no gateway)' % key
        quad = dotted_quad(value)
        if quad is None:
            return '%s %r is not an IPv4 address' % (key, value)
        settings[key] = quad
    return settings


def device_settings(device):
    """A listed device's settings, under the same keys as planned_settings."""
    return {'address': device.get('ip'), 'mask': device.get('subnetMask'), 'gateway': device.get('gateway')}


class CliResult(object):
    """What one run printed: the exit status, the JSON read from standard output (None when it was none) and standard error."""

    def __init__(self, rc, value, stderr):
        self.rc = rc
        self.value = value
        self.stderr = stderr

    def outcome(self):
        """The one device's outcome object (a command's, or a one-line plan's); {} when there was none."""
        value = self.value
        if isinstance(value, list) and len(value) == 1:
            value = value[0]
        return value if isinstance(value, dict) else {}

    def message(self):
        """The command line's own words about what happened."""
        return (self.outcome().get('message') or self.stderr.strip()
                or 'quillmere-cli ended with exit status %d' % self.rc)

    def failure(self):
        """The keys a failed task returns."""
        failed = {'msg': self.message(), 'rc': self.rc, 'stderr': self.stderr}
        outcome = self.outcome()
        if outcome:
            failed['result'] = outcome.get('result')
            failed['device_message'] = outcome.get('deviceMessage', '')
        return failed


class QuillmereCli(object):
    """The command line on the managed host, with the module's shared options."""

    def __init__(self, module):
        self.module = module
        executable = module.params['executable']
        if '/' in executable:
            self.path = executable
        else:
            self.path = module.get_bin_path(executable)
            if self.path is None:
                module.fail_json(msg='%s is not installed on this host (the quillmere-cli package, or give its '
                                     'path in the executable option)' % executable)

    def search_options(self):
        """The command line's options for the module's adapter and waits."""
        params = self.module.params
        options = []
        if params.get('adapter'):
            options += ['--adapter', params['adapter']]
        if params.get('quiet_wait'):
            options += ['--quiet-wait', str(params['quiet_wait'])]
        if params.get('max_wait'):
            options += ['--max-wait', str(params['max_wait'])]
        return options

    def run(self, arguments, stdin=b''):
        """One run with `arguments` after the program, --json and the search options.

        Standard input is a pipe that holds exactly `stdin` and then ends, so
        the command line never waits on a terminal or on the module's own input.
        """
        command = [self.path] + arguments + ['--json'] + self.search_options()
        try:
            completed = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       check=False)
        except OSError as error:
            self.module.fail_json(msg='cannot run %s: %s' % (self.path, error))
        stdout = completed.stdout.decode('utf-8', 'replace')
        try:
            value = json.loads(stdout) if stdout.strip() else None
        except ValueError:
            value = None
        return CliResult(completed.returncode, value, completed.stderr.decode('utf-8', 'replace'))

    def run_with_password(self, arguments):
        """A run that may need the device's password: the module's password option on standard input."""
        password = self.module.params.get('password')
        stdin = b'' if password is None else password.encode('utf-8') + b'\n'
        return self.run(arguments + ['--password-stdin'], stdin)

    def discover(self):
        """Every device this host finds, as the command line lists them (every key it writes)."""
        result = self.run(['discover'])
        if result.rc != 0 or not isinstance(result.value, list):
            self.module.fail_json(**result.failure())
        return result.value

    def mac(self):
        """The module's mac option as the command line writes MACs; the task fails when it is none."""
        mac = normalized_mac(self.module.params['mac'])
        if mac is None:
            self.module.fail_json(msg='mac %r is not a MAC address' % self.module.params['mac'])
        return mac

    def listed(self, mac, **failure):
        """The listed device with that MAC; the task fails (with `failure` besides) when none answered."""
        device = self.find(mac)
        if device is None:
            self.module.fail_json(msg='no device with the MAC %s answered the discovery on this host' % mac,
                                  rc=EXIT_NOT_FOUND, result='not-found', **failure)
        return device

    def find(self, mac):
        """The listed device with that MAC, or None."""
        for device in self.discover():
            if normalized_mac(device.get('mac', '')) == mac:
                return device
        return None

    def wait_for(self, mac, timeout, accept):
        """Discovers until the device with that MAC is listed in a state that `accept` takes.

        Returns that device, or the last one seen (None when it was never
        listed) once `timeout` seconds have passed.
        """
        deadline = time.monotonic() + timeout
        last = None
        while True:
            device = self.find(mac)
            if device is not None:
                last = device
                if accept(device):
                    return device
            if time.monotonic() >= deadline:
                return last
            time.sleep(0.5)
