// The input of a listing generator read as a list of choices.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_listing {

// The input's bytes read one at a time; past the end every choice is 0.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned pick(unsigned count) { return at_ < size_ ? data_[at_++] % count : 0; }
    bool left() const { return at_ < size_; }
    template <typename T, std::size_t N> const T& from(const T (&table)[N]) { return table[pick(N)]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace fuzz_listing
