// A page that leaves the window, destroyed without painting the window again.
#pragma once

class QWidget;

// Hides the widget now and destroys it after the frame that shows what replaces it, taken
// out of the window first: a child destroyed inside its parent marks the place it had for
// repainting, hidden or not, and its destruction would lengthen that frame.
void retireAfterFrame(QWidget *widget);
