#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ipv4.h"

namespace quillmere {

// What a text pasted into one field of a window's address control does, the
// same in every window: a whole address fills all four fields (and with
// "/BITS" the mask beside it); a text that tries to be one and breaks the
// rules the command line reads addresses by is refused with the reason; any
// other text goes into the field as if typed.
struct AddressPaste {
    std::optional<platform::AddressWithPrefix> address;
    std::string refusal; // for the window to show; empty unless refused
};

// Blanks around the text are dropped: copies from a page or a terminal bring them.
AddressPaste addressPaste(std::string_view pasted);

} // namespace quillmere
