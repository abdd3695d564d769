# The X display as the benchmarks see it: synthetic clicks and keys (XTest)
# and reads of screen pixels (XGetImage), through ctypes so that no X
# development package is needed. Used by seek_bench.sh.
import ctypes
import ctypes.util
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(-1).value


class XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class Screen:
    def __init__(self):
        self.dpy = _x11.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("no X display")
        self.root = _x11.XDefaultRootWindow(self.dpy)

    def grab(self, x, y, w, h):
        """The bytes of a screen rectangle (ZPixmap rows)."""
        p = _x11.XGetImage(self.dpy, self.root, x, y, w, h, _ALL_PLANES, _ZPIXMAP)
        if not p:
            raise RuntimeError("XGetImage failed")
        head = XImageHead.from_address(p)
        data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
        _x11.XFree(head.data)
        _x11.XFree(p)
        return data

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.dpy, 0, x, y, 0)
        _x11.XSync(self.dpy, 0)

    def click(self, x, y):
        """A left click at a screen point; the time the press was sent."""
        self.move(x, y)
        sent = time.monotonic()
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        _xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        _x11.XFlush(self.dpy)
        return sent

    def key(self, name):
        """A key press and release; the time the press was sent."""
        code = _x11.XKeysymToKeycode(self.dpy, _x11.XStringToKeysym(name.encode()))
        sent = time.monotonic()
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        _x11.XFlush(self.dpy)
        return sent

    def wait_change(self, rect, before, since, timeout=10.0):
        """Seconds from `since` until the rectangle differs from `before`."""
        while True:
            now = time.monotonic()
            if self.grab(*rect) != before:
                return now - since
            if now - since > timeout:
                raise RuntimeError("the picture did not change")

    def wait_still(self, rect, settle=0.3, timeout=30.0):
        """Waits until the rectangle stays the same for `settle` seconds; its bytes."""
        start = time.monotonic()
        last = self.grab(*rect)
        stable_since = time.monotonic()
        while time.monotonic() - start < timeout:
            time.sleep(0.02)
            now = self.grab(*rect)
            if now != last:
                last, stable_since = now, time.monotonic()
            elif time.monotonic() - stable_since >= settle:
                return last
        raise RuntimeError("the picture did not settle")
