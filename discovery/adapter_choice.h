#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/profile.h"

namespace quillmere {

// The logic of "Choose Adapter for Discovery"; the dialog only shows it.
struct AdapterRow {
    std::string text;         // dotted quad and interface name: "10.50.0.2 (enp3s0)"
    std::uint32_t value;      // host byte order
    bool allAdapters = false; // the row that searches every adapter at once
};

inline constexpr char AllAdaptersRowText[] = "All adapters";

struct AdapterChoice {
    std::vector<AdapterRow> rows;
    int selectedRow = -1; // -1: the list is empty
};

// Dialog start: one row per local address, in order, then "All adapters"; the
// row to select is "All adapters" when it was chosen last, else the last one
// equal to the saved "LastAdapter", else row 0.
AdapterChoice startAdapterChoice(Profile& profile);

// OK: with a row selected, makes it the discovery adapter and saves it as
// "LastAdapter" (or, for "All adapters", searches all of them and saves that
// apart, leaving "LastAdapter" as it was); with none (-1), changes nothing.
// Cancel calls nothing.
void acceptAdapterChoice(Profile& profile, const AdapterChoice& choice, int selectedRow);

} // namespace quillmere
