/*
 * Holds the client's one accelerator table, built once on the first lookup as a function-local
 * static, and finds it by resource id.
 */
#include "resources/accelerators.h"

// Copy, cut and paste each have two bindings, and undo has two, so one command can answer several
// keys.
const AcceleratorTable* FindAccelerators(int id) {
    // The frame's standard edit and pane keys; none has an effect of its own.
    static const AcceleratorTable kMain{IDR_MAINFRAME,
                                        {
                                            {AccelKey::C, ACCEL_CTRL, ID_EDIT_COPY},
                                            {AccelKey::Insert, ACCEL_CTRL, ID_EDIT_COPY},
                                            {AccelKey::X, ACCEL_CTRL, ID_EDIT_CUT},
                                            {AccelKey::Delete, ACCEL_SHIFT, ID_EDIT_CUT},
                                            {AccelKey::V, ACCEL_CTRL, ID_EDIT_PASTE},
                                            {AccelKey::Insert, ACCEL_SHIFT, ID_EDIT_PASTE},
                                            {AccelKey::Z, ACCEL_CTRL, ID_EDIT_UNDO},
                                            {AccelKey::Backspace, ACCEL_ALT, ID_EDIT_UNDO},
                                            {AccelKey::F6, ACCEL_NONE, ID_NEXT_PANE},
                                            {AccelKey::F6, ACCEL_SHIFT, ID_PREV_PANE},
                                        }};
    // Any id other than IDR_MAINFRAME gives nullptr; the returned pointer stays valid for the
    // whole program.
    return id == kMain.id ? &kMain : nullptr;
}
