# What a playbook run did, as JSON for the test to read: each task's result
# per host (a loop's with every item) and the recap. Ansible 2.14 ships no
# JSON callback of its own.
from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os

from ansible.module_utils.common.json import AnsibleJSONEncoder
from ansible.plugins.callback import CallbackBase

DOCUMENTATION = '''
name: run_report
type: aggregate
short_description: Writes each task's results per host and the recap to $QUILLMERE_RUN_REPORT
description: For the project's tests.
'''


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'aggregate'
    CALLBACK_NAME = 'run_report'
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.tasks = {}

    def _record(self, result):
        self.tasks.setdefault(result._task.get_name(), {})[result._host.get_name()] = result._result

    v2_runner_on_ok = v2_runner_on_skipped = v2_runner_on_unreachable = _record

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result)

    def v2_playbook_on_stats(self, stats):
        recap = {host: stats.summarize(host) for host in sorted(stats.processed)}
        with open(os.environ['QUILLMERE_RUN_REPORT'], 'w') as report:
            json.dump({'tasks': self.tasks, 'stats': recap}, report, cls=AnsibleJSONEncoder, indent=1)
