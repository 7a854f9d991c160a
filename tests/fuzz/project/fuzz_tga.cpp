// Fuzzes the TGA reader with arbitrary file contents: it must never read or write out of
// bounds, and whatever it accepts must be a consistent picture.
#include "render/TgaImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    TgaImage image;
    const bool ok = image.read(file);
    std::fclose(file);

    if (!ok) {
        if (!image.empty() || image.width || image.height || image.bytesPerPixel) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0) std::abort();
    if (image.bytesPerPixel != 1 && image.bytesPerPixel != 3 && image.bytesPerPixel != 4)
        std::abort();
    // Touch every byte the picture claims to hold.
    const size_t bytes = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += image.pixels[i];
    if (sum == 0xFFFFFFFFu) std::abort(); // keeps the loop from being optimised away
    return 0;
}
