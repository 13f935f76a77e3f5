#pragma once

namespace quillmere {

// The outcome of decoding a message or of a configuration exchange; users see
// the number as "Error code".
enum ExchangeResult : int {
    ResultOk = 0,
    ResultNoReply = 1,
    ResultNetworkFailure = 2,
    ResultBadReply = 3,
    ResultRefused = 4,
};

} // namespace quillmere
