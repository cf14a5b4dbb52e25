/*
 * Turns the text of one field line into its value, as the field's kind says, and notes each case
 * where the load reads otherwise than the file says. It also holds the save that every record file
 * shares.
 */
#include "config/record_fields.h"

#include "config/account_fields.h"

namespace {
// "0, 1 or 2" for 0..2.
std::string ListChoices(int low, int high) {
    std::string list;
    // For low 0 and high 2 the loop adds "0", then ", 1", then " or 2".
    for (int choice = low; choice <= high; ++choice)
        list += (choice == low ? "" : choice == high ? " or " : ", ") + FormatInt(choice);
    return list;
}
} // namespace

void ReadFieldValue(const CFieldSlot& slot, const std::string& key, const std::string& value,
                    int line, std::string* text, int* number, CLoadNotes* notes) {
    const std::string said = "\"" + key + "\" " + value;
    switch (slot.kind) {
    case FieldKind::Text:
        *text = value;
        return;
    case FieldKind::Int:
        *number = AtoI(value);
        return;
    case FieldKind::Port:
        *number = AtoI(value);
        // A port out of range is still kept as read; the load only notes it.
        if (!IsUpdatePortInRange(*number))
            NoteLine(notes, line,
                     said + " is not a port from 1 to 65535: the account cannot connect");
        return;
    case FieldKind::Flag:
        *number = value == "1" ? 1 : 0;
        if (value != "0" && value != "1")
            NoteLine(notes, line, said + " is neither 0 nor 1: read as 0");
        return;
    case FieldKind::Choice: {
        const int choice = AtoI(value);
        *number = choice >= slot.low && choice <= slot.high ? choice : slot.fallback;
        if (value != FormatInt(*number))
            NoteLine(notes, line,
                     said + " is not " + ListChoices(slot.low, slot.high) + ": read as " +
                         FormatInt(*number));
        return;
    }
    }
}

bool SaveRecordFile(const std::string& path, LoadOutcome loaded, const CSettingsFile& file) {
    if (loaded == LoadOutcome::Unreadable) {
        ReportSaveFailure(path);
        return false;
    }
    return file.Save(path);
}
