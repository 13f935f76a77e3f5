#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillmere {

// Runs `task` on a helper thread and returns once it has ended. Meanwhile the
// calling (user-interface) thread runs a local event loop that lets no user
// input through: the windows keep painting and answering the desktop, but the
// user cannot start anything else. Input that arrives meanwhile is delivered
// once the wait is over, as it would be after a blocking call.
void waitResponsively(const std::function<void()>& task);

template <typename Task>
auto waitResponsivelyFor(Task&& task) -> std::invoke_result_t<Task&>
{
    using Result = std::invoke_result_t<Task&>;
    if constexpr (std::is_void_v<Result>) {
        waitResponsively(task);
    } else {
        std::optional<Result> result;
        waitResponsively([&] { result.emplace(task()); });
        return std::move(*result);
    }
}

// Whether such a wait is in progress. The main window holds its list updates
// back until it is over, as a blocked window would.
bool responsiveWaitActive();

} // namespace quillmere
