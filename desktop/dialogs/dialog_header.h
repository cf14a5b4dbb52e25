// The white header of the dialogs: a white band with a title and a small
// white square (from the template), a rule under the band and one over the
// bottom buttons.
#pragma once

class CDialog;
class CEtchedLine;
class CStyledLabel;

struct CDialogHeader {
    CStyledLabel* title = nullptr;     // 1023
    CEtchedLine* topRule = nullptr;    // 1022
    CEtchedLine* bottomRule = nullptr; // 1021
};

// Attaches the header classes to whichever of the template's controls 1023,
// 1022 and 1021 exist, and styles the title: bold text, 16 pixels high, in
// the band's colours (the palette's base and text colours: black on white
// in a light scheme).
CDialogHeader AttachDialogHeader(CDialog& dialog);

// Lets a title wider than its label run on over the white band, up to the
// square: our sans font is wider than the one the templates were laid out
// for, and a cut-off title reads worse. A dialog that changes the title's
// text after attaching the header calls it again.
void FitHeaderTitle(CDialog& dialog);
