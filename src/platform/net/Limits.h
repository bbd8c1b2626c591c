#pragma once
#include <cstddef>

namespace net {

/// Largest body accepted for a data file (JSON), in bytes.
inline constexpr std::size_t k_DataFileBytes = 64 * 1024;
/// Largest body accepted for a picture, in bytes.
inline constexpr std::size_t k_PictureBytes = 2 * 1024 * 1024;
/// Redirects followed per download; one more is an error.
inline constexpr int k_MaxRedirects = 3;
/// Ceilings on the limits themselves: a Limits beyond them is refused as a programming error.
inline constexpr std::size_t k_MaxBytesCeiling = 64 * 1024 * 1024;
inline constexpr double k_MaxSecondsCeiling = 600.0;

/// The limits of one download. Every download has all three; there is no "unlimited".
struct Limits {
    /// Body bytes accepted (after decompression). A body that grows past it is aborted.
    std::size_t maxBytes = k_DataFileBytes;
    /// Real seconds allowed for name look-up, the TCP connection and the TLS handshake.
    double connectSeconds = 5.0;
    /// Real seconds allowed for the whole download, redirects included.
    double totalSeconds = 15.0;

    static Limits DataFile() { return Limits{}; }
    static Limits Picture() {
        Limits l;
        l.maxBytes = k_PictureBytes;
        return l;
    }
};

}  // namespace net
