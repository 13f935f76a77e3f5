# Copyright (c) 2026 the Quillmere authors
# MIT License (see LICENSE in the collection)

"""The csv_plan filter: a site's plan, written for quillmere-cli apply, as a list for a loop."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import csv

from ansible.errors import AnsibleFilterError

_FIELDS = ('mac', 'address', 'mask', 'gateway')
_PROBE = 'probe'  # the optional fifth field, yes or no


def _separator(lines):
    """The first separator outside quotes on the first line with content, as quillmere-cli apply takes it."""
    for line in lines:
        stripped = line.strip()
        if not stripped or stripped.startswith('#'):
            continue
        quoted = False
        for character in line:
            if character == '"':
                quoted = not quoted
            elif not quoted and character in ',;':
                return character
        break
    return ','


def csv_plan(text):
    """One dictionary (line, mac, address, mask, gateway and, when the line says, probe) per device line of a plan."""
    if not isinstance(text, str):
        raise AnsibleFilterError('csv_plan takes the text of a plan, not %s' % type(text).__name__)
    if text.startswith('\ufeff'):
        text = text[1:]
    lines = text.splitlines()
    plan = []
    seen_content = False
    for number, line in enumerate(lines, start=1):
        stripped = line.strip()
        if not stripped or stripped.startswith('#'):
            continue
        reader = csv.reader([line], delimiter=_separator(lines), skipinitialspace=True)
        fields = [field.strip() for field in next(reader)]
        first = not seen_content
        seen_content = True
        if first and fields[0].lower().startswith('mac'):
            continue
        # MAC,ADDRESS/BITS,GATEWAY: the mask comes with the address.
        if len(fields) == 3 and '/' in fields[1]:
            fields.insert(2, '')
        if len(fields) not in (len(_FIELDS), len(_FIELDS) + 1):
            raise AnsibleFilterError('line %d of the plan: expected 4 fields MAC,ADDRESS,MASK,GATEWAY and perhaps '
                                     'PROBE, found %d' % (number, len(fields)))
        entry = dict(zip(_FIELDS, fields))
        entry['line'] = number
        probe = fields[-1].lower() if len(fields) > len(_FIELDS) else ''
        if probe not in ('yes', 'no', ''):
            raise AnsibleFilterError('line %d of the plan: PROBE is yes, no or nothing, not %r' % (number, fields[-1]))
        if probe:
            entry[_PROBE] = probe == 'yes'
        plan.append(entry)
    return plan


class FilterModule(object):
    def filters(self):
        return {'csv_plan': csv_plan}
