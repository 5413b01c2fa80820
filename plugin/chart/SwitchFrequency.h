#pragma once

/** The chart's reading of a frequency switch: the frequency in Hz a stored
    switch position stands for, the position rounded to the nearest switch
    and looked up in the parameter table. */
float switchFrequency (int automatableIndex, float storedPosition);

/** True for a parameter whose value is a switch position rather than a frequency. */
bool isSwitchPosition (int automatableIndex);
