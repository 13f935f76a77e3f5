#pragma once

#include <nlohmann/json.hpp>

#include "protocol/device_record.h"

namespace quillmere {

// One device as every program of ours writes it in JSON, under the keys ip,
// mac, name, product, productCode, auxCode, auxText, productText, subnetMask
// and gateway (addresses as dotted quads, texts as UTF-8). These names are
// what scripts read: keep them stable.
nlohmann::ordered_json deviceJson(const DeviceRecord& record);

} // namespace quillmere
