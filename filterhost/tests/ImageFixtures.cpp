/*
 * Builds PNG, JPEG and TIFF test images through libpng, libjpeg, libtiff and zlib, either as files
 * at a given path or as byte vectors the caller stores. The PNG and JPEG header cases need no
 * large pixel buffers: one assembles chunks by hand with correct checksums, the other compresses a
 * tiny picture and overwrites the size in its frame header. The TIFF writers set the tags of a
 * page first, since the layout tags decide how the sample data after them is stored. Files that
 * cannot be opened, and PNG writes that fail, end in a std::runtime_error.
 */
#include "ImageFixtures.h"

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include <stdexcept>

#include "TestSupport.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;

// Pixels are stored as one-byte indices taken modulo the entry count, so palette must hold 1 to
// 256 RGB triples. When alphas is not empty it needs one value for each triple.
void writePalettePng(const std::string& path, int width, int height, const std::vector<uint8_t>& palette,
                     const std::vector<uint8_t>& alphas) {
    int entries = static_cast<int>(palette.size() / 3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alphas.empty() ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(entries);
    // The map interleaves colour and alpha in the order the chosen format expects: palette
    // {255,0,0, 0,255,0} with alphas {128,255} becomes 255,0,0,128, 0,255,0,255.
    std::vector<uint8_t> colourMap;
    for (int i = 0; i < entries; ++i) {
        colourMap.insert(colourMap.end(), palette.begin() + i * 3, palette.begin() + i * 3 + 3);
        if (!alphas.empty()) colourMap.push_back(alphas[static_cast<size_t>(i)]);
    }
    std::vector<uint8_t> indices(static_cast<size_t>(width * height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            indices[static_cast<size_t>(r * width + c)] = static_cast<uint8_t>((r + c) % entries);
    // The stride counts index bytes here, one a pixel, so it equals width. On failure libpng
    // leaves its reason in image.message.
    if (!png_image_write_to_file(&image, path.c_str(), 0, indices.data(), width, colourMap.data()))
        throw std::runtime_error(image.message);
}

void writeSixteenBitPng(const std::string& path, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_LINEAR_Y;
    std::vector<uint16_t> samples(static_cast<size_t>(width * height), 40000);
    // The 0 asks libpng not to convert to 8 bits; with 1 the linear samples would be reduced and
    // the file would no longer be a 16-bit one. No colour map is needed for a grey format.
    if (!png_image_write_to_file(&image, path.c_str(), 0, samples.data(), width, nullptr))
        throw std::runtime_error(image.message);
}

void writeSixteenBitTiff(const std::string& path, uint16_t photometric, uint16_t samplesPerPixel,
                         const std::vector<uint16_t>& samples) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + path);
    // The width follows from the sample count: 6 samples at 3 a pixel give 2 pixels.
    // samplesPerPixel must not be 0, and samples should hold whole pixels.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(samples.size() / samplesPerPixel));
    // TIFFSetField takes variable arguments, so each value must already have the type libtiff
    // reads for its tag; hence the unsigned literal here and the explicit uint16_t below.
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t{16});
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // TIFFWriteScanline takes a writable buffer, so it gets a copy and not the caller's const
    // samples.
    std::vector<uint16_t> row = samples;
    TIFFWriteScanline(tiff, row.data(), 0, 0);
    TIFFClose(tiff);
}

namespace {

// Appends one PNG chunk: data length, four type letters, data and CRC. type must have at least
// four characters; its terminating null is not copied.
void appendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    // PNG integers are big-endian, so the high byte goes first: 300 is written as 0, 0, 1, 44.
    auto put32 = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(value >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, file.data() + typeAt, static_cast<uInt>(file.size() - typeAt))));
}

}  // namespace

// The size is only written into the header and no pixels are allocated, so even the largest values
// cost nothing here. The chunk checksums match, so a reader gets as far as the claimed size.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(value >> shift));
    // With the 8 bytes of width and height these five make the 13 bytes an IHDR chunk must have.
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", {});
    appendChunk(file, "IEND", {});
    return file;
}

namespace {

// Compresses rows of components samples; the APP14 marker only when asked.
std::vector<uint8_t> compressJpeg(int width, int height, int components, J_COLOR_SPACE space, uint8_t value,
                                  bool transformMarker) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so no failure returns to
    // this function.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself with malloc and may replace it as the
    // output grows. It belongs to the caller, and jpeg_destroy_compress does not release it, hence
    // the free at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // Reads in_color_space, so that must be set before. It also resets the marker flag, turning it
    // on for CMYK, so the flag is assigned only afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.write_Adobe_marker = transformMarker ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    // One row serves the whole picture since every sample has the same value; jpeg_write_scanlines
    // advances next_scanline, which ends the loop.
    std::vector<uint8_t> row(static_cast<size_t>(width * components), value);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only once jpeg_finish_compress has flushed the output.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

}  // namespace

void writePlainCmykJpeg(const std::string& path, int width, int height, uint8_t value) {
    writeBytes(path, compressJpeg(width, height, 4, JCS_CMYK, value, false));
}

std::vector<uint8_t> jpegClaimingSize(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = compressJpeg(8, 8, 1, JCS_GRAYSCALE, 100, false);
    // The bound keeps i + 8, the last byte patched, inside the vector. A claimed height of 640
    // becomes the bytes 2 and 128. The search stops at the first match, so later bytes stay as
    // compressed.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return bytes;
}

// Lets a test compute the expected value without reading the fixture: (1, 2, 1) gives 40 + 18 + 60
// = 118, and (6, 2, 0) gives 258, which wraps to 2.
uint8_t tiffFixtureSample(uint32_t r, uint32_t c, uint32_t s) {
    return static_cast<uint8_t>((r * 40 + c * 9 + s * 60) % 256);
}

void writeTiffFixture(const std::string& path, const TiffSpec& spec, const std::vector<uint8_t>& samples) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + path);
    // samples is indexed pixel by pixel even when the file stores separate planes: with width 4
    // and 3 samples, (1, 2, 1) is element (4 + 2) * 3 + 1 = 19.
    auto sample = [&](uint32_t r, uint32_t c, uint32_t s) {
        return samples.empty() ? tiffFixtureSample(r, c, s) : samples[(r * spec.width + c) * spec.samples + s];
    };
    // The tags are set again for each page because TIFFWriteDirectory leaves an empty directory
    // behind.
    for (int page = 0; page < spec.pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        if (spec.hasExtraSample) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t{1}, &spec.extraSample);
        // The three pointers are the red, green and blue runs, so a colour map that is not empty
        // must hold 768 values.
        if (!spec.colourMap.empty())
            TIFFSetField(tiff, TIFFTAG_COLORMAP, spec.colourMap.data(), spec.colourMap.data() + 256,
                         spec.colourMap.data() + 512);
        if (spec.pages > 1)
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(spec.pages));
        uint32_t bytesPerSample = spec.bits / 8;
        if (spec.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
            // Separate planes are written one after another with one sample a pixel; otherwise a
            // single pass holds all samples of each pixel together.
            int planes = spec.separatePlanes ? spec.samples : 1;
            uint32_t perPixel = spec.separatePlanes ? 1 : spec.samples;
            std::vector<uint8_t> tile(16 * 16 * perPixel * bytesPerSample);
            for (int plane = 0; plane < planes; ++plane)
                for (uint32_t top = 0; top < spec.height; top += 16)
                    for (uint32_t left = 0; left < spec.width; left += 16) {
                        // Tiles are stored whole even at the edges, so the part outside the image
                        // must be cleared or it would keep samples of the tile before. At width 20
                        // the second tile has only 4 real columns.
                        std::fill(tile.begin(), tile.end(), 0);
                        for (uint32_t r = 0; r < 16 && top + r < spec.height; ++r)
                            for (uint32_t c = 0; c < 16 && left + c < spec.width; ++c)
                                for (uint32_t s = 0; s < perPixel; ++s)
                                    tile[(r * 16 + c) * perPixel + s] =
                                        sample(top + r, left + c, spec.separatePlanes ? plane : s);
                        TIFFWriteTile(tiff, tile.data(), left, top, 0, static_cast<uint16_t>(plane));
                    }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip);
            // With onlyFirstRow the directory still claims the full height while one row a plane
            // is stored, which keeps the file small however tall it claims to be.
            uint32_t rows = spec.onlyFirstRow ? 1 : spec.height;
            int planes = spec.separatePlanes ? spec.samples : 1;
            uint32_t perPixel = spec.separatePlanes ? 1 : spec.samples;
            std::vector<uint8_t> row(spec.width * perPixel * bytesPerSample);
            for (int plane = 0; plane < planes; ++plane)
                for (uint32_t r = 0; r < rows; ++r) {
                    // Each value goes into the first byte of its sample; further bytes of a wider
                    // sample keep the zero they were created with.
                    for (uint32_t c = 0; c < spec.width; ++c)
                        for (uint32_t s = 0; s < perPixel; ++s)
                            row[(c * perPixel + s) * bytesPerSample] = sample(r, c, spec.separatePlanes ? plane : s);
                    TIFFWriteScanline(tiff, row.data(), r, static_cast<uint16_t>(plane));
                }
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

void writeTiffWithSecondBlockCut(const std::string& path, bool tiled) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 32u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 16u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t{8});
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8u);
    }
    // Both block shapes hold 256 samples. The blocks are stored compressed,
    // so a cut one cannot be read whatever follows it in the file.
    std::vector<uint8_t> samples(256);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
    // length goes in as the buffer's capacity and comes back from compress as the bytes used,
    // which is what both writes below rely on.
    uLongf length = compressBound(samples.size());
    std::vector<uint8_t> block(length);
    compress(block.data(), &length, samples.data(), samples.size());
    // The raw writers skip libtiff's own compression and share one signature, so either fits the
    // same calls. compress yields a zlib stream, the form the deflate tag above announces.
    auto writeRaw = tiled ? TIFFWriteRawTile : TIFFWriteRawStrip;
    writeRaw(tiff, 0, block.data(), static_cast<tmsize_t>(length));
    // Half of a valid stream: it starts to decode and then runs out, while block 0 stays readable.
    writeRaw(tiff, 1, block.data(), static_cast<tmsize_t>(length / 2));
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
}

std::vector<uint8_t> readTiffSamples(const std::string& path, uint16_t* photometric) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) throw std::runtime_error("cannot read " + path);
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    // Bytes in one decoded row: 5 pixels of 3 contiguous 16-bit samples give 30. Rows are read
    // from sample plane 0, so this suits contiguous files.
    tmsize_t rowBytes = TIFFScanlineSize(tiff);
    std::vector<uint8_t> samples(static_cast<size_t>(rowBytes) * height);
    for (uint32_t r = 0; r < height; ++r)
        TIFFReadScanline(tiff, samples.data() + r * static_cast<size_t>(rowBytes), r, 0);
    TIFFClose(tiff);
    return samples;
}

}  // namespace kivo::filterhost::test
