#pragma once

class QColor;
class QWidget;

namespace slidevane {

// The system face colour: the application palette's button colour.
QColor FaceColour();

// Gives the window, and every option button, check box, frame and label on it, the system face
// colour as background. Other controls keep theirs. Controls inside frames count as on the
// window; the inner parts of composite controls do not.
void ApplyFaceColour(QWidget& window);

}  // namespace slidevane
