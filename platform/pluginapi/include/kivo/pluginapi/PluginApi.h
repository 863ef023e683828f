/*
 * The filter plug-in interface between a host image editor and a filter
 * library: the entry point's selectors and result codes, the filter record
 * with its service suites, and the image buffer records.
 *
 * C layout, shared by the host program and the filter. Images are 8 bits a
 * sample with the planes of a pixel interleaved; rectangles are 16-bit, so an
 * image is at most 32767 pixels on a side.
 */
#ifndef KIVO_PLUGINAPI_PLUGINAPI_H
#define KIVO_PLUGINAPI_PLUGINAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Selectors of the entry point, one per stage of a filter run. */
enum {
    kSelectorAbout = 0,
    kSelectorParameters = 1,
    kSelectorPrepare = 2,
    kSelectorStart = 3,
    kSelectorContinue = 4,
    kSelectorFinish = 5
};

/* Result codes, 16-bit. */
enum {
    kResultDone = 0,
    kResultUnsuitableHost = -50,
    kResultOutOfMemory = -108,
    kResultCancelled = -128,
    kResultSelectorNotHandled = -30100,
    kResultUnsupportedMode = -30101
};

/* Image modes, as the host numbers them. */
enum {
    kModeBitmap = 0,
    kModeGreyScale = 1,
    kModeIndexedColour = 2,
    kModeRGB = 3,
    kModeCMYK = 4,
    kModeHSL = 5,
    kModeHSB = 6,
    kModeMultichannel = 7,
    kModeDuotone = 8,
    kModeLab = 9,
    kModeGrey16 = 10,
    kModeRGB48 = 11
};

/* Builds a four-character code such as the host signature '8BIM'. */
#define KIVO_FOURCC(a, b, c, d) \
    (((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d))

#define KIVO_HOST_SIGNATURE_8BIM KIVO_FOURCC('8', 'B', 'I', 'M')

typedef struct Rect16 {
    int16_t top, left, bottom, right;
} Rect16;

typedef struct Rect32 {
    int32_t top, left, bottom, right;
} Rect32;

/* A point or size: v counts rows, h counts columns. */
typedef struct Point16 {
    int16_t v, h;
} Point16;

/* 16.16 fixed-point number: 65536 is 1.0. */
typedef int32_t Fixed16;
#define KIVO_FIXED_ONE 65536

/* Opaque host objects: a relocatable memory handle and a buffer id. */
typedef struct HostHandle* Handle;
typedef struct HostBuffer* BufferID;

/* Selection or transparency mask of a pixel map. */
typedef struct PixelMask {
    struct PixelMask* next; /* always null */
    void* data;
    int32_t rowStride;
    int32_t pixelStride;
    int32_t kind; /* always 0 */
} PixelMask;

/* An image buffer: rows bottom - top, columns right - left; sample (r, c, p)
 * is at data + r * rowStride + c * pixelStride + p * planeStride. */
typedef struct PixelMap {
    int32_t version; /* always 1 */
    int32_t top, left, bottom, right;
    int32_t imageMode;
    int32_t rowStride;
    int32_t pixelStride;
    int32_t planeStride; /* always 1 */
    void* data;
    void* matte; /* always null */
    PixelMask* mask;
    int32_t phaseRow, phaseCol; /* always 0 */
} PixelMap;

/* Handle services, version 1 with 8 routines. */
#define KIVO_HANDLE_PROCS_VERSION 1
#define KIVO_HANDLE_PROCS_COUNT 8
typedef struct HandleProcs {
    int16_t version;
    int16_t numHandleProcs;
    Handle (*newProc)(int32_t size);
    void (*disposeProc)(Handle h);
    int32_t (*getSizeProc)(Handle h);
    int16_t (*setSizeProc)(Handle h, int32_t size);
    void* (*lockProc)(Handle h, uint8_t moveHigh);
    void (*unlockProc)(Handle h);
    void (*recoverSpaceProc)(int32_t size);
    void (*disposeRegularProc)(Handle h);
} HandleProcs;

/* Buffer services: allocate answers 0 or an error code. */
#define KIVO_BUFFER_PROCS_VERSION 2
#define KIVO_BUFFER_PROCS_COUNT 5
typedef struct BufferProcs {
    int16_t version;
    int16_t numBufferProcs;
    int16_t (*allocateProc)(int32_t size, BufferID* id);
    void* (*lockProc)(BufferID id, uint8_t moveHigh);
    void (*unlockProc)(BufferID id);
    void (*freeProc)(BufferID id);
    int32_t (*spaceProc)(void);
} BufferProcs;

/* What the host tells of its platform: its main window. */
typedef struct PlatformData {
    intptr_t hostWindow;
} PlatformData;

typedef uint8_t (*AbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef int16_t (*AdvanceStateProc)(void);
/* Draws rows and columns srcRect of source at (dstRow, dstCol) of the
 * platform context (the preview canvas). */
typedef int16_t (*DisplayPixelsProc)(const PixelMap* source, const Rect32* srcRect, int32_t dstRow,
                                     int32_t dstCol, void* platformContext);

typedef struct FilterRecord {
    uint32_t hostSig;
    AbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters; /* the filter's own handle, kept by the host */

    Point16 imageSize; /* rows, columns of the whole image */
    int16_t planes;
    Rect16 filterRect;
    int16_t imageMode;

    int32_t maxSpace;
    int32_t bufferSpace;

    /* Data request for the next advanceState. */
    Rect16 inRect;
    int16_t inLoPlane, inHiPlane;
    Rect16 outRect;
    int16_t outLoPlane, outHiPlane;
    Rect16 maskRect;
    Fixed16 inputRate;
    Fixed16 maskRate;
    int16_t inputPadding, outputPadding, maskPadding;

    /* Delivered buffers. */
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    uint8_t isFloating;
    uint8_t haveMask;
    void* maskData;
    int32_t maskRowBytes;
    int16_t inLayerPlanes, inTransparencyMask;
    int16_t outLayerPlanes, outTransparencyMask;

    AdvanceStateProc advanceState;
    DisplayPixelsProc displayPixels;
    PlatformData* platformData;
    BufferProcs* bufferProcs;
    HandleProcs* handleProcs;

    /* maxSpace as a 64-bit figure, which no 2 GiB cap holds back; 0 when the
     * host gives none, and the filter then goes by maxSpace. Hosts of this
     * record zero-fill it before they fill what they know. */
    int64_t maxSpace64;
} FilterRecord;

/* Handed in place of the filter record with the about selector. */
typedef struct AboutRecord {
    void* reserved;
    PlatformData* platformData;
} AboutRecord;

/* The filter's entry point, exported as "PluginMain". */
typedef void (*PluginMainProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);
#define KIVO_PLUGIN_MAIN_EXPORT "PluginMain"

#ifdef __cplusplus
}
#endif

#endif
