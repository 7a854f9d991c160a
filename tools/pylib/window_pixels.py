"""A window's pixels read straight from the X server through libX11 (ctypes): one connection
for the whole process and one XGetImage a picture, a tenth of the processor time of running
xwd and parsing its dump, which matters to tests that watch the window many times a second."""

import ctypes
import ctypes.util
import os

from PIL import Image


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixel data and its layout.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class WindowPixels:
    """Reads windows of the display named by DISPLAY. An X error (a window that is gone or
    not shown) makes `read` raise instead of ending the process as Xlib would."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                     ctypes.c_ulong, ctypes.c_int]
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong)] + [
            ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.errors = 0

        def on_error(display, event):
            self.errors += 1
            return 0

        self.handler = _ERROR_HANDLER(on_error)  # kept: Xlib holds on to the pointer
        self.x.XSetErrorHandler(self.handler)
        self.display = self.x.XOpenDisplay(os.environ.get("DISPLAY", "").encode() or None)
        if not self.display:
            raise AssertionError("cannot open the display %r" % os.environ.get("DISPLAY"))

    def read(self, window):
        """The window's pixels as an RGB image."""
        window = int(window, 0) if isinstance(window, str) else int(window)
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        errors = self.errors
        if not self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                   ctypes.byref(border), ctypes.byref(depth)):
            raise AssertionError("window %#x is gone" % window)
        image = self.x.XGetImage(self.display, window, 0, 0, width.value, height.value,
                                 _ALL_PLANES, _Z_PIXMAP)
        self.x.XSync(self.display, 0)
        if not image or self.errors != errors:
            raise AssertionError("window %#x cannot be read (not shown?)" % window)
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise AssertionError("unexpected window depth %d" % img.bits_per_pixel)
            size = img.bytes_per_line * img.height
            pixels = ctypes.string_at(img.data, size)
            raw = "BGRX" if img.byte_order == 0 else "XRGB"
            return Image.frombuffer("RGBX", (img.width, img.height), pixels, "raw", raw,
                                    img.bytes_per_line, 1).convert("RGB")
        finally:
            # XDestroyImage frees the data and the structure with the C library's free.
            self.x.XFree(ctypes.c_void_p(image.contents.data))
            self.x.XFree(ctypes.cast(image, ctypes.c_void_p))


_readers = {}


def window_pixels(window):
    """The pixels of `window` (an X window id, a number or its text) on DISPLAY."""
    display = os.environ.get("DISPLAY", "")
    if display not in _readers:
        _readers[display] = WindowPixels()
    return _readers[display].read(window)
