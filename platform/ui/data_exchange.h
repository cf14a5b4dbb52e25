// Moving values between a dialog's members and its controls, with the
// validation of integer fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CDialog;
class QWidget;

class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate);

    CDialog& Dialog() const { return m_dialog; }
    // True: controls into members, with validation. False: members into controls.
    bool SaveAndValidate() const { return m_saveAndValidate; }
    // Once a field failed, the remaining exchange is skipped.
    bool Failed() const { return m_failed; }

    // The control with this id, remembered as the one a failure points at.
    QWidget* PrepareCtrl(int id);
    // Gives the last prepared control the focus (an edit with all its text
    // selected) and marks the exchange failed.
    void Fail();

private:
    CDialog& m_dialog;
    bool m_saveAndValidate;
    bool m_failed = false;
    QWidget* m_lastControl = nullptr;
};

// The integer that text starts with: its first 63 characters, optional white
// space, an optional sign and at least one decimal digit; what follows is
// ignored ("80x" reads 80). Values beyond the int range saturate.
std::optional<int> ParseDialogInteger(std::string_view text);

// The window text of any control.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
// A decimal integer; on save, "Please enter an integer." when there is none.
void DDX_Text(CDataExchange& dx, int id, int& value);
// On save, after the field's DDX_Text: the range message when value lies
// outside min..max.
void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue);
// Check box state: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange& dx, int id, int& value);
// Index of the checked button in the radio group starting at id; -1 none.
void DDX_Radio(CDataExchange& dx, int id, int& value);
// Selected index of a combo box; -1 none.
void DDX_CBIndex(CDataExchange& dx, int id, int& value);
// Save: the combo box's current text. Load: selects the first item that
// begins with value (ignoring case); the selection stays when none does.
void DDX_CBString(CDataExchange& dx, int id, std::string& value);
