#pragma once

// Identifiers of the program's resources and of the main window's controls.

#define IDI_KYMORA 1
#define IDD_ABOUT 100
// The About box's labels, top to bottom: Label2, Label1, Label4, Label3,
// Label6, Label5.
#define IDC_ABOUT_LINE0 101

#define IDC_PLOT 10
#define IDC_BOX0 200   // period(0) to period(11): 200 to 211
#define IDC_UP0 300    // Up(0) to Up(5)
#define IDC_DOWN0 400  // Down(0) to Down(5)
#define IDM_ROW0 1000  // menu rows, in the order of the menu table
