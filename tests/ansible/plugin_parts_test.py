#!/usr/bin/python3
"""The collection's pieces that need no host: the plan filter and the modules' input rules.

Run with the collection importable as ansible_collections.quillmere.sites
(sanity_test.sh sets that up).
"""

import unittest

from ansible.errors import AnsibleFilterError
from ansible_collections.quillmere.sites.plugins.filter.csv_plan import csv_plan
from ansible_collections.quillmere.sites.plugins.module_utils.quillmere_cli import normalized_mac, planned_settings


class CsvPlanTest(unittest.TestCase):
    def test_plans_as_quillmere_cli_apply_reads_them(self):
        cases = [
            ('header, comment and blank lines',
             'MAC,ADDRESS,MASK,GATEWAY\n# lobby\n\n00:0A:1B:FF:80:7F,10.0.0.5,255.255.255.0,10.0.0.1\n',
             [(4, '00:0A:1B:FF:80:7F', '10.0.0.5', '255.255.255.0', '10.0.0.1')]),
            ('semicolons, quotes, spaces and Windows line ends',
             '\ufeff"00-0A-1B-FF-80-7F" ; 10.0.0.5 ;255.0.0.0; "10.0.0.1"\r\n',
             [(1, '00-0A-1B-FF-80-7F', '10.0.0.5', '255.0.0.0', '10.0.0.1')]),
            ('ADDRESS/BITS with an empty mask or none at all',
             '000A1BFF8001,10.0.0.6/24,,10.0.0.1\n000A1BFF8002,10.0.0.7/24,10.0.0.1\n',
             [(1, '000A1BFF8001', '10.0.0.6/24', '', '10.0.0.1'), (2, '000A1BFF8002', '10.0.0.7/24', '', '10.0.0.1')]),
            ('a header only on the first line with content',
             '# site\nMAC address,a,b,c\nmac,1,2,3\n', [(3, 'mac', '1', '2', '3')]),
            ('nothing but comments', '# nothing yet\n', []),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                rows = [(e['line'], e['mac'], e['address'], e['mask'], e['gateway']) for e in csv_plan(text)]
                self.assertEqual(rows, expected)

    def test_the_page_check_of_a_fifth_field(self):
        text = 'a,1,2,3,yes\nb,1,2,3,No\nc,1,2,3,\nd,1,2,3\n'
        self.assertEqual([e.get('probe') for e in csv_plan(text)], [True, False, None, None])

    def test_a_line_of_the_wrong_shape_is_named(self):
        for text, line in (('00:0A:1B:FF:80:7F,10.0.0.5,255.0.0.0\n', 1), ('mac\n\n00:0A:1B:FF:80:7F\n', 3),
                           ('a,1,2,3,4,5\n', 1), ('a,1,2,3\nb,1,2,3,maybe\n', 2)):
            with self.subTest(text):
                with self.assertRaisesRegex(AnsibleFilterError, 'line %d of the plan' % line):
                    csv_plan(text)


class InputRulesTest(unittest.TestCase):
    def test_macs_in_every_spelling_the_command_line_takes(self):
        for text in ('00:0a:1b:ff:80:7f', '00-0A-1B-FF-80-7F', '000a.1bff.807f', ' 000A1BFF807F '):
            with self.subTest(text):
                self.assertEqual(normalized_mac(text), '00:0A:1B:FF:80:7F')
        for text in ('00:0A:1B:FF:80', '00:0A-1B:FF:80:7F', '000A1BFF807G', '0:0A:1B:FF:80:7F', ''):
            with self.subTest(text):
                self.assertIsNone(normalized_mac(text))

    def test_settings(self):
        full = {'address': '10.0.0.5', 'mask': '255.255.255.0', 'gateway': '10.0.0.1'}
        cases = [
            (('10.0.0.5', '255.255.255.0', '10.0.0.1'), full),
            (('10.0.0.5/24', None, '10.0.0.1'), full),
            (('10.0.0.5/24', '', '10.0.0.1'), full),
            (('10.0.0.5/24', '255.255.255.0', '10.0.0.1'), 'gives the mask already'),
            (('10.0.0.5', None, '10.0.0.1'), 'mask is required'),
            (('10.0.0.5/24', None, None), 'gateway is required'),
            (('10.0.0.256', '255.0.0.0', '0.0.0.0'), 'not an IPv4 address'),
            (('10.0.0.5/33', None, '0.0.0.0'), 'not an IPv4 address'),
            (('10.0.0.5', '255.0.0.0', 'gateway'), "gateway 'gateway' is not"),
        ]
        for given, expected in cases:
            with self.subTest(given):
                settings = planned_settings(*given)
                if isinstance(expected, dict):
                    self.assertEqual(settings, expected)
                else:
                    self.assertIn(expected, settings)


if __name__ == '__main__':
    unittest.main()
