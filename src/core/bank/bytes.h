// Little-endian loads and stores, bit-field helpers and the one place where file bytes
// are viewed as a record type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

namespace kb::bytes {

inline uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t loadU64(const uint8_t* p) {
    return static_cast<uint64_t>(loadU32(p)) | (static_cast<uint64_t>(loadU32(p + 4)) << 32);
}

inline void storeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void storeU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void storeU64(uint8_t* p, uint64_t v) {
    storeU32(p, static_cast<uint32_t>(v));
    storeU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Field of `width` bits starting at bit `lo` of `value`.
template <typename T>
constexpr T getBits(T value, unsigned lo, unsigned width) {
    const T mask = width >= sizeof(T) * 8 ? static_cast<T>(~T{0}) : static_cast<T>((T{1} << width) - 1);
    return static_cast<T>((value >> lo) & mask);
}

// `value` with the field of `width` bits at bit `lo` replaced by `field`; other bits kept.
template <typename T>
constexpr T setBits(T value, unsigned lo, unsigned width, T field) {
    const T mask = width >= sizeof(T) * 8 ? static_cast<T>(~T{0}) : static_cast<T>((T{1} << width) - 1);
    return static_cast<T>((value & ~static_cast<T>(mask << lo)) | ((field & mask) << lo));
}

// Fills `size` bytes with `text` followed by `pad` bytes; the text is cut at `size`.
inline void putPaddedText(uint8_t* field, size_t size, std::string_view text, uint8_t pad) {
    const size_t n = text.size() < size ? text.size() : size;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, pad, size - n);
}

// Text of a fixed-width field, up to the first zero byte or the whole width.
inline std::string_view fieldText(const uint8_t* field, size_t size) {
    const void* zero = std::memchr(field, 0, size);
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
    return {reinterpret_cast<const char*>(field), n};
}

// A record type is a packed byte layout: one byte array, alignment 1, trivially copyable.
template <typename Record>
concept ByteRecord = std::is_trivially_copyable_v<Record> && alignof(Record) == 1 &&
                     std::is_standard_layout_v<Record>;

// Views the bytes at `p` as a record. The bank image is a byte array, which implicitly
// creates objects of such types; this is the only cast from file bytes to a record.
template <ByteRecord Record>
Record& recordAt(uint8_t* p) {
    return *std::launder(reinterpret_cast<Record*>(p));
}

template <ByteRecord Record>
const Record& recordAt(const uint8_t* p) {
    return *std::launder(reinterpret_cast<const Record*>(p));
}

}  // namespace kb::bytes
