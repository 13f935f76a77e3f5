#include "discovery/adapter_choice.h"

#include <arpa/inet.h>

#include "discovery/local_adapters.h"
#include "platform/socket.h"

namespace quillmere {

AdapterChoice startAdapterChoice(Profile& profile)
{
    const unsigned int saved = profile.readInt(SettingsSection, LastAdapterEntry, 0);
    AdapterChoice choice;
    int rowToSelect = 0;
    // The count is asked anew for every row, so a list that shrinks meanwhile
    // simply ends early.
    for (int index = 0; index < localAddressCount(); ++index) {
        const std::uint32_t value = localAddressAt(index);
        char text[16];
        choice.rows.push_back({platform::formatDottedQuad(htonl(value), text), value});
        if (value == saved)
            rowToSelect = index;
    }
    choice.selectedRow = choice.rows.empty() ? -1 : rowToSelect;
    return choice;
}

void acceptAdapterChoice(Profile& profile, const AdapterChoice& choice, int selectedRow)
{
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= choice.rows.size())
        return;
    const std::uint32_t value = choice.rows[static_cast<std::size_t>(selectedRow)].value;
    setDiscoveryAdapter(value);
    profile.writeInt(SettingsSection, LastAdapterEntry, value);
}

} // namespace quillmere
