#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TDataSource;
class TGridSetup;
class TListDesc;

// The keys of the stored set-ups' user settings that choose a set-up for a grid.
enum GridSetupKey : int {
    gskObjectID = -45110, // the client form's current object (decimal text)
    gskBaseID = -45120, // that object's base identifier ("FP_GRIDSETUPBID")
    gskListName = -45130, // the client form's current list name
    gskSourceOwner = -45140, // the name of the data source's owner
    gskRecordGrid = -45150, // "1": record grids may use the set-up
    gskSetupNumber = -45160, // the grid's set-up number
    // No grid context answers it: a view the program made for one grid, which the choice of the
    // stored set-ups never takes for another.
    gskNotChosen = -45990,
};

// Reads the stored set-ups of the list into its views after the two built-in ones, once per
// list. An error of the procedures reaches the caller and leaves the list to be read again.
void LoadGridSetups(TListDesc *list);

// The first stored set-up of the source's list whose every user setting equals the grid's
// context; record grids take only set-ups with a -45150 setting. Nil when none applies.
TGridSetup *SelectGridSetup(
    TDataSource *source, TComponent *grid, int setupNumber, bool recordGrid);

} // namespace kiv
