/*
 * Holds the table of cases for setting a device's address and opening its page. Each case pairs
 * the device's behaviour and the user's answers with the messages, request counts and final
 * address expected. A case names only the fields that matter to it, and the others keep the
 * defaults of ActionCase, so changing a default there changes the cases that leave it out.
 */
#include "tests/support/device_action_cases.h"

namespace quillmere::test {

const std::vector<ActionCase>& actionCases()
{
    using enum ActionText;
    using enum DeviceAction;
    // Built once, at the first call, and the same vector is handed out afterwards.
    static const std::vector<ActionCase> cases = [] {
        std::vector<ActionCase> all;
        const auto add = [&](ActionCase c) { all.push_back(std::move(c)); };

        add({.name = "the default password taken: set, restarted, probed, rediscovered",
             .action = SetIp,
             .netConfigRequests = 1,
             .restartRequests = 1,
             .addressAfter = ActionNewAddress,
             .rediscovered = true});
        // Two requests: the first carries the default password and is refused, the second carries
        // "secret" from the prompt.
        add({.name = "the default password refused: the user's password taken",
             .action = SetIp,
             .devicePassword = "secret",
             .passwords = {"secret"},
             .passwordPrompts = 1,
             .netConfigRequests = 2,
             .restartRequests = 1,
             .addressAfter = ActionNewAddress,
             .rediscovered = true});
        // A wrong answer is not followed by a second prompt. addressAfter is left at its default,
        // so the device must still have its old address.
        add({.name = "the user's password refused too: the device's own words",
             .action = SetIp,
             .devicePassword = "secret",
             .passwords = {"guess"},
             .said = {SetIpRefused},
             .passwordPrompts = 1,
             .netConfigRequests = 2});
        // The one request counted is the attempt with the default password, made before the prompt
        // appeared.
        add({.name = "the password prompt cancelled: nothing more sent, nothing said",
             .action = SetIp,
             .devicePassword = "secret",
             .passwords = {std::nullopt},
             .passwordPrompts = 1,
             .netConfigRequests = 1});
        // No request is expected, yet sent keeps its default of true: the dialog closes, because
        // no entry in it could mend this.
        add({.name = "a default password too long to send: nothing sent, the settings file blamed",
             .action = SetIp,
             .defaultPassword = std::string(200, 'x'),
             .said = {DefaultPasswordTooLong}});
        add({.name = "a hard address rule: nothing sent, the gateway to mend",
             .action = SetIp,
             .gateway = ActionNewAddress,
             .said = {AddressRule},
             .sent = false,
             .mend = AddressField::Gateway});
        // sendAnyway is false by default, so the question is answered with no.
        add({.name = "another listed device's address, not confirmed: nothing sent",
             .action = SetIp,
             .entered = ActionOtherAddress,
             .said = {SendAnyway},
             .sent = false});
        add({.name = "another listed device's address, confirmed: sent",
             .action = SetIp,
             .entered = ActionOtherAddress,
             .sendAnyway = true,
             .said = {SendAnyway},
             .netConfigRequests = 1,
             .restartRequests = 1,
             .addressAfter = ActionOtherAddress,
             .rediscovered = true});
        // The device did take the address, so addressAfter is the new one although the user is
        // told that it does not respond.
        add({.name = "taken, but no answer at the new address: not responding, no rediscovery",
             .action = SetIp,
             .webPage = false,
             .said = {NotResponding},
             .netConfigRequests = 1,
             .restartRequests = 1,
             .addressAfter = ActionNewAddress});
        // The request reached the device, so it is counted. Silence is not treated as a refused
        // password, hence no prompt.
        add({.name = "no reply and not found afterwards: not known, no password asked",
             .action = SetIp,
             .silent = true,
             .said = {ChangeUnconfirmed},
             .netConfigRequests = 1});
        add({.name = "Configure: the page of a device with an address", .action = Configure, .pageOpened = true});
        add({.name = "Configure without a browser: the address to enter",
             .action = Configure,
             .browserOpens = false,
             .said = {NoBrowser}});
        add({.name = "Configure of a device that does not answer: not responding",
             .action = Configure,
             .webPage = false,
             .said = {NotResponding}});
        // The restart count stays at 0 here, unlike in the cases of SetIp that succeed.
        add({.name = "Configure of a device without an address: the address first, without a restart, then the page",
             .action = Configure,
             .hasAddress = false,
             .netConfigRequests = 1,
             .addressAfter = ActionNewAddress,
             .rediscovered = true,
             .pageOpened = true});
        add({.name = "Configure whose address is refused: no probe, no page",
             .action = Configure,
             .hasAddress = false,
             .devicePassword = "secret",
             .passwords = {"guess"},
             .said = {SetIpRefused},
             .passwordPrompts = 1,
             .netConfigRequests = 2,
             .addressAfter = "0.0.0.0"});
        return all;
    }();
    return cases;
}

} // namespace quillmere::test
