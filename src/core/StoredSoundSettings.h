#pragma once
// The sound manager sits below the store; this hands it the store's music and effects switches
// and their change event. Called wherever a sound manager is built, before it starts.
namespace korvix {
void BindStoredSoundSettings();
}
