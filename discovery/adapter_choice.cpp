/*
 * Builds the adapter rows with their initial selection, then applies and saves the row the user
 * accepts. Two profile entries carry the choice between sessions: the last single adapter, and a
 * flag for searching all of them. They are kept apart, so choosing all adapters does not forget
 * the single one.
 */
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
    if (choice.rows.empty()) {
        choice.selectedRow = -1;
        return choice;
    }
    // The all-adapters row is pushed next, so the present size is its index: with adapters in rows
    // 0 and 1 this selects row 2.
    if (profile.readInt(SettingsSection, AllAdaptersEntry, 0) != 0)
        rowToSelect = static_cast<int>(choice.rows.size());
    choice.rows.push_back({AllAdaptersRowText, 0, true});
    choice.selectedRow = rowToSelect;
    return choice;
}

void acceptAdapterChoice(Profile& profile, const AdapterChoice& choice, int selectedRow)
{
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= choice.rows.size())
        return;
    const AdapterRow& row = choice.rows[static_cast<std::size_t>(selectedRow)];
    if (row.allAdapters) {
        chooseAllAdapters();
        profile.writeInt(SettingsSection, AllAdaptersEntry, 1);
        return;
    }
    setDiscoveryAdapter(platform::toNetworkOrder(row.value));
    // Saved in host order, the form startAdapterChoice compares with; only the call above takes
    // network order.
    profile.writeInt(SettingsSection, LastAdapterEntry, row.value);
    if (profile.readInt(SettingsSection, AllAdaptersEntry, 0) != 0)
        profile.writeInt(SettingsSection, AllAdaptersEntry, 0);
}

} // namespace quillmere
