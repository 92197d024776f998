#pragma once

#include "widgets/WindowHelpers.h"

// The small pictures of the task and reminder lists, drawn afresh on each call (nothing outlives the
// application object): callers take them once per fill, not once per row.

// "img0" to "img3": one mark per importance grade, red, orange, blue and grey, from the most urgent.
ImageList ImportancePictures();
// "Yes" (done) and "No" (not done) of the reminder list: the desktop's icons, else marks of our own.
ImageList DonePictures();
// "Ascending" and "Descending" for the sorted column's header.
ImageList SortPictures();
