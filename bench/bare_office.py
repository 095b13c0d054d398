#!/usr/bin/python3
"""Times the office's own work on every deck in DECKS, driven by hand over UNO with none of the
program's code: one office with a profile made before timing starts, each deck loaded hidden and
read-only, every page drawn through the graphic export filter as TIFF at its pixel size at 96
dots per inch, the deck closed, the office ended. Prints the parts and a last line
"bare office: D decks, S slides, T s".

usage: bare_office.py DECKS
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from office_pages import draw_page, prop

DECK_SUFFIXES = (".pptx", ".ppt", ".odp")






def start_office(profile, pipe):
    env = dict(os.environ, SAL_USE_VCLPLUGIN="svp")
    return subprocess.Popen(
        ["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
         "--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck",
         "--accept=pipe,name=%s;urp;" % pipe],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def connect(office, pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(3000):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if office.poll() is not None and office.returncode != 81:
                raise
            time.sleep(0.01)
    raise RuntimeError("the office did not answer")


def end_office(office, desktop):
    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        office.wait(timeout=30)
    except subprocess.TimeoutExpired:
        office.kill()
        office.wait()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    decks_dir = os.path.abspath(sys.argv[1])
    decks = sorted((f for f in os.listdir(decks_dir) if f.lower().endswith(DECK_SUFFIXES)),
                   key=str.lower)
    work = tempfile.mkdtemp(prefix="slidevane-bare-office-")
    profile = os.path.join(work, "profile")
    out = os.path.join(work, "out")
    os.makedirs(out)
    try:
        # The profile exists before timing starts, as the program's kept one does.
        pipe = "slidevane_bare_%d_warm" % os.getpid()
        office = start_office(profile, pipe)
        ctx = connect(office, pipe)
        end_office(office, ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx))

        pipe = "slidevane_bare_%d" % os.getpid()
        began = time.monotonic()
        office = start_office(profile, pipe)
        ctx = connect(office, pipe)
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        started = time.monotonic()
        loads = drawing = closes = 0.0
        slides = 0
        for name in decks:
            base = name.rsplit(".", 1)[0]
            t0 = time.monotonic()
            try:
                doc = desktop.loadComponentFromURL(
                    uno.systemPathToFileUrl(os.path.join(decks_dir, name)), "_blank", 0,
                    (prop("Hidden", True), prop("ReadOnly", True)))
            except Exception as e:
                sys.stderr.write("bare_office: cannot open %s: %s\n" % (name, e))
                loads += time.monotonic() - t0
                continue
            t1 = time.monotonic()
            loads += t1 - t0
            if doc is None or not hasattr(doc, "DrawPages"):
                continue
            pages = doc.DrawPages
            for i in range(pages.Count):
                page = pages.getByIndex(i)
                target = os.path.join(out, "%s_Slide%d.tif" % (base, i + 1))
                draw_page(smgr, ctx, page, target, "image/tiff")
                slides += 1
            t2 = time.monotonic()
            drawing += t2 - t1
            doc.close(True)
            closes += time.monotonic() - t2
        t3 = time.monotonic()
        end_office(office, desktop)
        ended = time.monotonic()
        total = ended - began
        print("bare office: start %.2f s, loads %.2f s, drawing %.2f s (%.1f ms a slide), "
              "closes %.2f s, end %.2f s" % (started - began, loads, drawing,
                                            1000.0 * drawing / max(slides, 1), closes,
                                            ended - t3))
        print("bare office: %d decks, %d slides, %.2f s" % (len(decks), slides, total))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
