#pragma once
// The most text the editor and kelpo-text take, and the error for more.

#include <cstddef>
#include <stdexcept>

namespace kelpo {

// 2 GiB: the editor keeps a text's bytes as they are, and its offsets stay within this.
inline constexpr std::size_t kMemoCapacity = std::size_t{2} << 30;

// The text would not fit where it is going (the editor's capacity).
class CapacityError : public std::runtime_error {
public:
    CapacityError() : std::runtime_error("Text exceeds memo capacity") {}
};

// Throws CapacityError when size bytes exceed capacity.
inline void check_capacity(std::size_t size, std::size_t capacity) {
    if (size > capacity) throw CapacityError();
}

}  // namespace kelpo
