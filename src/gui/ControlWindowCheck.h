#pragma once
// A window names its control through a property holding a raw pointer. The
// library never follows one that names a control freed since
// (TWinControl::FindControl gives none for it, and its messages go to the
// default procedure); such a window outliving its control is a fault all the
// same, and tests count them here.

// Messages that came to a window naming a freed control. Tests expect 0.
int MessagesToFreedControls();
