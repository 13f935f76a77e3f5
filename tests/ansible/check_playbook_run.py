#!/usr/bin/python3
"""Checks one run of the example playbook from the report of callbacks/run_report.py.

  check_playbook_run.py REPORT [--listed HOST=MAC,...] [--found HOST=MAC=ADDRESS]
                               [--changed HOST=MAC,...] [--failed HOST=MAC:RESULT,...]
                               [--diff MAC=BEFORE:AFTER]

--listed: the devices the facts list; --found: a device listed with that
address; --changed and --failed: exactly the plan's devices that changed or
failed (with the command line's result word); --diff: a change's addresses
before and after. An empty list after = means none.
"""

import argparse
import json
import re
import sys

FACTS_TASK = "Find the site's devices"
SETTINGS_TASK = 'Give each planned device its settings'


def mac(text):
    return re.sub(r'[^0-9A-F]', '', text.upper())


def split(pair, separator='='):
    host, _, rest = pair.partition(separator)
    return host, [item for item in rest.split(',') if item]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('report')
    for option in ('--listed', '--found', '--changed', '--failed', '--diff'):
        parser.add_argument(option, action='append', default=[])
    args = parser.parse_args()
    with open(args.report) as report_file:
        report = json.load(report_file)
    problems = []
    facts = report['tasks'].get(FACTS_TASK, {})
    settings = report['tasks'].get(SETTINGS_TASK, {})

    def listed(host):
        return facts.get(host, {}).get('ansible_facts', {}).get('quillmere_devices', [])

    def items(host):
        return settings.get(host, {}).get('results', [])

    for pair in args.listed:
        host, macs = split(pair)
        found = sorted(mac(device['mac']) for device in listed(host))
        if found != sorted(mac(m) for m in macs):
            problems.append('%s lists %s, not %s' % (host, found, macs))
    for triple in args.found:
        host, _, rest = triple.partition('=')
        device_mac, _, address = rest.rpartition('=')
        if not any(mac(d['mac']) == mac(device_mac) and d['ip'] == address for d in listed(host)):
            problems.append('%s does not list %s at %s: %s' % (host, device_mac, address, listed(host)))
    for pair in args.changed:
        host, macs = split(pair)
        changed = sorted(mac(item['item']['mac']) for item in items(host) if item.get('changed'))
        if changed != sorted(mac(m) for m in macs):
            problems.append('%s changed %s, not %s' % (host, changed, macs))
    for pair in args.failed:
        host, expected = split(pair)
        failed = sorted('%s:%s' % (mac(item['item']['mac']), item.get('result')) for item in items(host)
                        if item.get('failed'))
        wanted = sorted('%s:%s' % (mac(m.rsplit(':', 1)[0]), m.rsplit(':', 1)[1]) for m in expected)
        if failed != wanted:
            problems.append('%s failed %s, not %s: %s' % (host, failed, wanted,
                                                          [item.get('msg') for item in items(host)
                                                           if item.get('failed')]))
        if bool(report['stats'].get(host, {}).get('failures')) != bool(expected):
            problems.append('%s: the recap counts %s failures' % (host, report['stats'].get(host)))
    for pair in args.diff:
        device_mac, _, addresses = pair.partition('=')
        before, _, after = addresses.partition(':')
        diffs = [item.get('diff', {}) for host in settings for item in items(host)
                 if mac(item['item']['mac']) == mac(device_mac)]
        if not any(diff.get('before', {}).get('address') == before and diff.get('after', {}).get('address') == after
                   for diff in diffs):
            problems.append('no diff %s -> %s for %s: %s' % (before, after, device_mac, diffs))
    for host, stats in report['stats'].items():
        if stats.get('unreachable'):
            problems.append('%s was unreachable' % host)
    for problem in problems:
        print('check_playbook_run: ' + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
