/*
 * Repeats whole discoveries until the device is seen at the wanted settings, returns from silence
 * with others, or the time is up.
 */
#include "tools/cli/confirm_change.h"

#include <chrono>

#include "presentation/change_record.h"
#include "platform/ipv4.h"
#include "protocol/timing.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

Confirmation confirmChange(const NetConfigSettings& settings, const std::string& progress)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timing().confirmLimit;
    const AddressSettings wanted = settingsOf(settings);
    Confirmation confirmation;
    bool wentSilent = false;
    // Looks at least once, even with a limit of 0, and the last look may run past the deadline.
    do {
        showProgress(progress + "waiting for it to answer at "
                     + platform::dottedQuadFromNetworkOrder(settings.ipAddress) + " \u2026");
        // Each look is a whole discovery, which waits for the network to be quiet.
        const std::optional<DeviceRecord> found = findDeviceByMac(settings.mac);
        if (!found) {
            wentSilent = true;
            // Goes to the deadline test below, so a silent device cannot hold the loop.
            continue;
        }
        confirmation.device = found;
        if (settingsOf(*found) == wanted) {
            confirmation.seen = Confirmation::Seen::AtNewSettings;
            return confirmation;
        }
        confirmation.seen = Confirmation::Seen::OtherSettings;
        // Before any silence, other settings may only mean that the restart is still to come.
        if (wentSilent)
            return confirmation;
    } while (Clock::now() < deadline);
    return confirmation;
}

} // namespace quillmere::cli
