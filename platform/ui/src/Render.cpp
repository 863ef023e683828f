// Headless rendering of windows to PNG files: the canvas, then the controls
// drawn plainly over it (group boxes first), then child panels in turn.
#include <png.h>

#include <algorithm>
#include <cstdio>

#include "Core.h"
#include "Glyphs.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Menu.h"

namespace kivo::ui::automation {

namespace {

// Two entry points turn a window into a picture: renderWindowPng composes a container with its
// menu bar and children, and renderCanvasPng copies out the bare canvas. Both fill an in-memory
// raster of 0xRRGGBB pixels and hand it to writePng last. Composition recurses through nested
// containers, passing down the absolute origin of each and narrowing the raster's clip, then
// restoring it on the way back. Control painters therefore work in image coordinates and leave
// bounds to the clipped pixel write.
struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // put checks nothing but this before it indexes pixels, so the clip must stay inside the
    // image. composeContainer keeps that true by only intersecting it.
    Rect clip;

    // The cast widens before the multiplication, so a large image does not overflow 32 bits.
    // Neither size may be negative.
    Image(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0), clip{0, 0, w, h} {}

    void put(int32_t x, int32_t y, uint32_t pixel) {
        if (clip.contains({x, y})) pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
    // Right and bottom are exclusive, so an empty or inverted rectangle draws nothing.
    void fill(const Rect& r, Colour colour) {
        uint32_t pixel = pack(colour);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) put(x, y, pixel);
    }
    // The one-pixel outline lies inside r: for {0, 0, 10, 5} the far edges are column 9 and row 4.
    void frame(const Rect& r, Colour colour) {
        fill({r.left, r.top, r.right, r.top + 1}, colour);
        fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
        fill({r.left, r.top, r.left + 1, r.bottom}, colour);
        fill({r.right - 1, r.top, r.right, r.bottom}, colour);
    }
    // {255, 0, 0} packs to 0xFF0000; the top byte stays zero. Canvas pixels use the same layout,
    // so the two can share a raster.
    static uint32_t pack(Colour c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kDisabledText{128, 128, 128};
constexpr int32_t kTextPadding = 2;
constexpr int32_t kCheckBoxSize = 11;
constexpr int32_t kThumbWidth = 9;

// Counts bytes, one advance for each, which matches how drawText steps through the string.
int32_t textWidth(const std::string& text) { return static_cast<int32_t>(text.size()) * kGlyphAdvance; }

// Bit 4 of a glyph row is its leftmost column, bit 3 the next. Clear bits are skipped, so whatever
// was painted before shows through, and long text is cut by the image clip, not by the control's
// edge.
void drawText(Image& image, int32_t x, int32_t y, const std::string& text, Colour colour) {
    uint32_t pixel = Image::pack(colour);
    for (char character : text) {
        const uint8_t* rows = glyphRows(character);
        for (int32_t row = 0; row < kGlyphHeight; ++row)
            for (int32_t column = 0; column < kGlyphWidth; ++column)
                if (rows[row] & (0x10 >> column)) image.put(x + column, y + row, pixel);
        x += kGlyphAdvance;
    }
}

// Text vertically centred in r, at its left, centred, or at a given x.
void drawTextIn(Image& image, const Rect& r, const std::string& text, Colour colour, bool centred) {
    // A 12-pixel text centred in a 64-pixel rectangle starts 26 pixels in. Text wider than r gets
    // a negative offset and spills out equally on both sides.
    int32_t x = centred ? r.left + (r.width() - textWidth(text)) / 2 : r.left + kTextPadding;
    drawText(image, x, r.top + (r.height() - kGlyphHeight) / 2, text, colour);
}

void drawSunken(Image& image, const Rect& r) {
    image.fill(r, systemColour(SystemColour::window));
    image.frame(r, systemColour(SystemColour::shadow));
}

// Paints from the window's stored state without sending it a message. r is the control's rectangle
// in image coordinates, and kinds with no case below leave the image untouched.
void drawControl(Image& image, const Window& control, const Rect& r) {
    bool enabled = control.enabled;
    Colour text = enabled ? kBlack : kDisabledText;
    Colour face = systemColour(SystemColour::face);
    Colour shadow = systemColour(SystemColour::shadow);
    switch (control.kind) {
    case WindowKind::staticText:
        if (control.style & kControlBlackFrame) image.frame(r, kBlack);
        // Comes second, so a control with both styles ends up with the shadow colour.
        if (control.style & kControlSunken) image.frame(r, shadow);
        drawText(image, (control.style & kControlCentred) ? r.left + (r.width() - textWidth(control.text)) / 2 : r.left,
                 r.top, control.text, text);
        break;
    case WindowKind::groupBox: {
        // The frame's top line runs through the middle of the caption's height, so the box itself
        // starts below r.top.
        int32_t lineY = r.top + kGlyphHeight / 2;
        image.frame({r.left, lineY, r.right, r.bottom}, shadow);
        if (!control.text.empty()) {
            int32_t width = textWidth(control.text) + 2 * kTextPadding;
            int32_t x = (control.style & kControlCentred) ? r.left + (r.width() - width) / 2 : r.left + 2 * kTextPadding;
            // Blanks the stretch of frame line behind the caption; it has to come after the frame
            // and before the text.
            image.fill({x, r.top, x + width, r.top + kGlyphHeight + 1}, face);
            drawText(image, x + kTextPadding, r.top, control.text, text);
        }
        break;
    }
    case WindowKind::pushButton:
        image.fill(r, face);
        image.frame(r, (control.style & kControlDefault) ? kBlack : shadow);
        drawTextIn(image, r, control.text, text, true);
        break;
    case WindowKind::checkBox:
    case WindowKind::radioButton: {
        bool left = control.style & kControlTextLeft;
        int32_t boxX = left ? r.right - kCheckBoxSize : r.left;
        // The bottom depends on the computed top, so it is a placeholder until the next statement.
        Rect box{boxX, r.top + (r.height() - kCheckBoxSize) / 2, boxX + kCheckBoxSize, 0};
        box.bottom = box.top + kCheckBoxSize;
        drawSunken(image, box);
        // An inset of 3 on each side of the 11-pixel box leaves a 5 by 5 mark. Radio buttons get
        // the same square.
        if (control.check == kChecked) image.fill({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, text);
        Rect label = left ? Rect{r.left, r.top, box.left, r.bottom} : Rect{box.right + 2, r.top, r.right, r.bottom};
        drawTextIn(image, label, control.text, text, false);
        break;
    }
    case WindowKind::edit:
        image.fill(r, control.style & kControlReadOnly ? face : systemColour(SystemColour::window));
        if (control.style & (kControlBorder | kControlStaticEdge)) image.frame(r, shadow);
        drawTextIn(image, r, control.text, text, false);
        break;
    case WindowKind::trackbar: {
        int32_t middle = r.top + r.height() / 2;
        image.frame({r.left + kTrackbarChannelInset, middle - 2, r.right - kTrackbarChannelInset, middle + 2}, shadow);
        // At least 1, so a range whose ends coincide does not divide by zero below.
        int64_t span = std::max(1, control.rangeMaximum - control.rangeMinimum);
        int32_t channel = std::max(0, r.width() - 2 * kTrackbarChannelInset);
        // Range 0 to 100, position 25 and a channel of 200 pixels put the thumb 50 pixels along.
        // The product is taken in 64 bits because position times channel can exceed 32.
        int32_t x = r.left + kTrackbarChannelInset +
                    static_cast<int32_t>((int64_t{control.position} - control.rangeMinimum) * channel / span);
        // Nine pixels centred on x, from x - 4 up to but not including x + 5.
        Rect thumb{x - kThumbWidth / 2, r.top + 2, x - kThumbWidth / 2 + kThumbWidth, r.bottom - 2};
        image.fill(thumb, enabled ? systemColour(SystemColour::highlight) : shadow);
        break;
    }
    case WindowKind::upDown: {
        // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
        int32_t half = r.top + r.height() / 2;
        image.fill(r, face);
        image.frame({r.left, r.top, r.right, half}, shadow);
        image.frame({r.left, half, r.right, r.bottom}, shadow);
        drawTextIn(image, {r.left, r.top, r.right, half}, "^", text, true);
        drawTextIn(image, {r.left, half, r.right, r.bottom}, "v", text, true);
        break;
    }
    case WindowKind::comboBox: {
        drawSunken(image, r);
        // The arrow button is square, but never wider than the control.
        int32_t arrow = std::min(r.width(), r.height());
        image.fill({r.right - arrow, r.top + 1, r.right - 1, r.bottom - 1}, face);
        drawTextIn(image, {r.right - arrow, r.top, r.right, r.bottom}, "v", text, true);
        // A selection that is negative or past the last item leaves the field blank.
        if (control.selection >= 0 && static_cast<size_t>(control.selection) < control.items.size())
            drawTextIn(image, {r.left, r.top, r.right - arrow, r.bottom}, control.items[control.selection], text, false);
        break;
    }
    case WindowKind::listBox: {
        drawSunken(image, r);
        int32_t border = (control.style & kControlBorder) ? 1 : 0;
        int32_t y = r.top + border;
        for (size_t i = static_cast<size_t>(control.topIndex); i < control.items.size() && y < r.bottom; ++i) {
            // The last row is cut at the list's lower edge, and its text is centred in what
            // remains of it.
            Rect row{r.left + border, y, r.right - border, std::min(r.bottom - border, y + kListItemHeight)};
            bool selected = static_cast<int32_t>(i) == control.selection;
            if (selected) image.fill(row, systemColour(SystemColour::highlight));
            drawTextIn(image, row, control.items[i], selected ? systemColour(SystemColour::highlightText) : text, false);
            // Drawn after the highlight and text so that the bar stays visible on a selected row.
            if (static_cast<int32_t>(i) == control.insertMark) image.fill({row.left, y, row.right, y + 2}, kBlack);
            y += kListItemHeight;
        }
        break;
    }
    case WindowKind::picture:
        // The picture keeps its own size whatever r measures; only the container's clip cuts it.
        // The mask drops the top byte so that the pixel matches the raster's layout.
        for (int32_t y = 0; y < control.image.height; ++y)
            for (int32_t x = 0; x < control.image.width; ++x)
                image.put(r.left + x, r.top + y, control.image.pixels[y * control.image.width + x] & 0xFFFFFF);
        break;
    default: break;
    }
}

// origin is where the container's client area begins in the image; child rectangles are relative
// to it.
void composeContainer(Image& image, const Window& container, Point origin) {
    Rect client = clientRect(container);
    Rect saved = image.clip;
    // Intersects with the caller's clip, so a nested panel cannot paint outside its ancestors. A
    // clip of {0, 0, 100, 100} and a 50 by 50 panel at {80, 10} give {80, 10, 100, 60}.
    image.clip = {std::max(saved.left, origin.x), std::max(saved.top, origin.y),
                  std::min(saved.right, origin.x + client.width()), std::min(saved.bottom, origin.y + client.height())};
    for (int32_t y = 0; y < client.height(); ++y)
        for (int32_t x = 0; x < client.width(); ++x)
            image.put(origin.x + x, origin.y + y, canvasPixel(container, static_cast<size_t>(y) * client.width() + x));
    // Group boxes lie under their siblings.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Window* child : container.children) {
            // Pass 0 takes the group boxes and pass 1 the rest. A hidden container is skipped with
            // its whole subtree.
            if (!child->visible || (child->kind == WindowKind::groupBox) != (pass == 0)) continue;
            Point at{origin.x + child->rect.left, origin.y + child->rect.top};
            if (isContainer(*child))
                composeContainer(image, *child, at);
            else
                drawControl(image, *child, {at.x, at.y, at.x + child->rect.width(), at.y + child->rect.height()});
        }
    }
    // The next sibling must be clipped by the parent again, not by this container.
    image.clip = saved;
}

void drawMenuBar(Image& image, const Menu& menu) {
    image.fill({0, 0, image.width, kMenuBarHeight}, systemColour(SystemColour::menu));
    int32_t x = 2 * kTextPadding;
    for (const Menu::Popup& popup : menu.popups) {
        drawTextIn(image, {x, 0, x + textWidth(popup.text) + 2 * kTextPadding, kMenuBarHeight}, popup.text, kBlack, false);
        // Leaves 8 pixels between neighbouring texts: after a 30-pixel title at x = 4, the next
        // starts from x = 42.
        x += textWidth(popup.text) + 4 * kTextPadding;
    }
}

bool writePng(const std::string& path, const Image& image) {
    // Tested before the file is opened, so an empty image does not truncate an existing file.
    if (image.width <= 0 || image.height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // A libpng error jumps back here with a non-zero value, which skips the block and leads to the
    // clean-up below with written still false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
                // Each cast keeps the low byte: 0x12AB34 becomes 0x12, 0xAB, 0x34, in PNG's red,
                // green, blue order.
                row[x * 3] = static_cast<png_byte>(pixel >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // buffered data that could not be flushed.
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool renderWindowPng(WindowHandle handle, const std::string& path) {
    Window* window = live(handle);
    if (!window || !isContainer(*window) || window->kind == WindowKind::desktop) return false;
    Rect client = clientRect(*window);
    int32_t menuHeight = window->menu ? kMenuBarHeight : 0;
    // Covers the client area plus the menu strip; the caption and the outer frame are not part of
    // the picture.
    Image image(client.width(), client.height() + menuHeight);
    if (window->menu) drawMenuBar(image, *window->menu);
    composeContainer(image, *window, {0, menuHeight});
    return writePng(path, image);
}

bool renderCanvasPng(WindowHandle handle, const std::string& path) {
    CanvasView canvas = windowCanvas(handle);
    if (!canvas.pixels) return false;
    Image image(canvas.width, canvas.height);
    // Copies straight into the buffer, past the clip, so the canvas must hold width times height
    // pixels in row order.
    std::copy(canvas.pixels, canvas.pixels + image.pixels.size(), image.pixels.begin());
    return writePng(path, image);
}

}  // namespace kivo::ui::automation
