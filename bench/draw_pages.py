#!/usr/bin/python3
"""Draws every page of every deck in DECKS as PNG into OUT, the way the office's own graphic
export draws it, at 96 dots per inch: OUT/<deck base name>_Slide<N>.png. A separate office with a
throwaway profile does the drawing; the program's own code takes no part.

usage: draw_pages.py DECKS OUT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from office_pages import draw_page, prop

DECK_SUFFIXES = (".pptx", ".ppt", ".odp", ".fodp", ".pps", ".ppsx")






def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    decks_dir, out_dir = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(out_dir, exist_ok=True)
    decks = sorted(f for f in os.listdir(decks_dir) if f.lower().endswith(DECK_SUFFIXES))
    work = tempfile.mkdtemp(prefix="slidevane-office-reference-")
    pipe = "slidevane_reference_%d" % os.getpid()
    env = dict(os.environ, SAL_USE_VCLPLUGIN="svp")
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(work + "/profile"),
         "--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck",
         "--accept=pipe,name=%s;urp;" % pipe],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(300):
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if office.poll() is not None and office.returncode != 81:
                    raise
                time.sleep(0.1)
        if ctx is None:
            raise RuntimeError("the office did not answer")
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        pages_drawn = 0
        for name in decks:
            base = name.rsplit(".", 1)[0]
            url = uno.systemPathToFileUrl(os.path.join(decks_dir, name))
            try:
                doc = desktop.loadComponentFromURL(
                    url, "_blank", 0, (prop("Hidden", True), prop("ReadOnly", True)))
            except Exception as e:
                sys.stderr.write("draw_pages: cannot open %s: %s\n" % (name, e))
                continue
            if doc is None or not hasattr(doc, "DrawPages"):
                sys.stderr.write("draw_pages: %s is no presentation\n" % name)
                continue
            pages = doc.DrawPages
            for i in range(pages.Count):
                page = pages.getByIndex(i)
                target = os.path.join(out_dir, "%s_Slide%d.png" % (base, i + 1))
                draw_page(smgr, ctx, page, target, "image/png")
                pages_drawn += 1
            doc.close(True)
        print("drew %d pages of %d decks into %s" % (pages_drawn, len(decks), out_dir))
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=20)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
