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
    // Nothing was sent: the password is longer than a request carries
    // (MaxPasswordLength), so the device is not to blame.
    ResultPasswordTooLong = 5,
};

} // namespace quillmere
