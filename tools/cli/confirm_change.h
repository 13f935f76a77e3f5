#pragma once

#include <optional>
#include <string>

#include "protocol/message.h"

namespace quillmere::cli {

// Whether a device that took new settings answers the discovery at them.
struct Confirmation {
    enum class Seen { AtNewSettings, OtherSettings, Silent };
    Seen seen = Seen::Silent;
    std::optional<DeviceRecord> device; // as it answered last; none when it never did
};

// Looks for the device by its MAC until it answers at `settings`, or until
// timing().confirmLimit has passed. A device that went silent (its restart)
// and came back with other settings has dropped them: that ends the wait at
// once. `progress` leads the progress line meanwhile.
Confirmation confirmChange(const NetConfigSettings& settings, const std::string& progress);

} // namespace quillmere::cli
