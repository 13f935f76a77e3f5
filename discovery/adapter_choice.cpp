#include "discovery/adapter_choice.h"

#include "discovery/local_adapters.h"
#include "platform/ipv4.h"

namespace quillmere {

AdapterChoice startAdapterChoice(Profile& profile)
{
    const unsigned int saved = profile.readInt(SettingsSection, LastAdapterEntry, 0);
    AdapterChoice choice;
    int rowToSelect = 0;
    // One listing for all rows, so that every address keeps its own name.
    for (const LocalAdapter& adapter : localAdapters()) {
        if (adapter.address == saved)
            rowToSelect = static_cast<int>(choice.rows.size());
        choice.rows.push_back({adapterText(adapter), adapter.address});
    }
    choice.selectedRow = choice.rows.empty() ? -1 : rowToSelect;
    return choice;
}

void acceptAdapterChoice(Profile& profile, const AdapterChoice& choice, int selectedRow)
{
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= choice.rows.size())
        return;
    const std::uint32_t value = choice.rows[static_cast<std::size_t>(selectedRow)].value;
    setDiscoveryAdapter(platform::toNetworkOrder(value));
    profile.writeInt(SettingsSection, LastAdapterEntry, value);
}

} // namespace quillmere
