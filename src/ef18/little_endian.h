/*
 * Moves bits by memcpy and shifts, never by a numeric cast of the value, so a double keeps its
 * exact pattern; only decode has a shortcut for little-endian hosts.
 */
#ifndef SARVANE_LITTLE_ENDIAN_H
#define SARVANE_LITTLE_ENDIAN_H

#include <cstdint>
#include <cstring>
#include <type_traits>

// Conversion between values and their little-endian bytes, on any host.
namespace little_endian {

// No general definition: a 3-byte T fails to compile wherever this is used.
template <std::size_t Size> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> {
    using type = std::uint8_t;
};
template <> struct UnsignedOfSize<2> {
    using type = std::uint16_t;
};
template <> struct UnsignedOfSize<4> {
    using type = std::uint32_t;
};
template <> struct UnsignedOfSize<8> {
    using type = std::uint64_t;
};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool hostIsLittleEndian = true;
#else
// Also the choice when the macro is missing; decode's shift loop gives the same value on either
// byte order.
constexpr bool hostIsLittleEndian = false;
#endif

template <class T> T decode(const unsigned char* bytes)
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");
    T value;
    if constexpr (hostIsLittleEndian) {
        std::memcpy(&value, bytes, sizeof value); // one load, where shifts may stay byte by byte
    } else {
        using U = typename UnsignedOfSize<sizeof(T)>::type;
        U bits = 0;
        // Byte i goes to bit 8 * i: 0x34, 0x12 give 0x1234.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(bytes[i]) << (8 * i)));
        std::memcpy(&value, &bits, sizeof value);
    }
    return value;
}

template <class T> void encode(T value, unsigned char* bytes)
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");
    using U = typename UnsignedOfSize<sizeof(T)>::type;
    U bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifts see the value, not its memory layout, so no host test is needed.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace little_endian

#endif
