"""Drawing presentation pages with the office's own graphic export, for the bench scripts that
drive the office from Python (none of the program's code takes part)."""
import math

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def pixels(hundredths_of_mm, dpi=96.0):
    return int(math.floor(hundredths_of_mm * dpi / 2540.0 + 0.5))


def draw_page(smgr, ctx, page, target, media_type):
    """Draws `page` into the file `target` at 96 dots per inch, as `media_type`."""
    data = uno.Any("[]com.sun.star.beans.PropertyValue", (
        prop("PixelWidth", pixels(page.Width)),
        prop("PixelHeight", pixels(page.Height))))
    exporter = smgr.createInstanceWithContext("com.sun.star.drawing.GraphicExportFilter", ctx)
    exporter.setSourceDocument(page)
    uno.invoke(exporter, "filter", ((
        prop("URL", uno.systemPathToFileUrl(target)),
        prop("MediaType", media_type),
        prop("FilterData", data)),))
