/*
 * Gives the panel its axis ranges, keeps both layers at full size and listens to the mouse events
 * of each.
 */
#include "plugin/chart/KvqqChartView.h"
#include "plugin/core/KVQqPluginInstance.h"

KvqqChartView::KvqqChartView (KVQqPluginInstance& p, KVQqParamsManager& s)
    : analyserView (p.getAnalysisEngine(), s), panel (s)
{
    // The analyser shows and hides itself with ANALYSER ON/OFF.
    addChildComponent (analyserView);
    // Passing true also delivers events from components nested inside the layer.
    analyserView.addMouseListener (this, true);

    panel.setFreqRange (minFrequency, maxFrequency);
    panel.setDbRange (minDb, maxDb);
    // Starts hidden; visibilityChanged then makes the panel follow this view.
    addChildComponent (panel);
    panel.addMouseListener (this, true);
}

KvqqChartView::~KvqqChartView()
{
    // Unhooked while both layers still exist, as members are destroyed after this body.
    panel.removeMouseListener (this);
    analyserView.removeMouseListener (this);
}

void KvqqChartView::visibilityChanged()
{
    panel.setVisible (isVisible());
}

void KvqqChartView::resized()
{
    analyserView.setBounds (getLocalBounds());
    panel.setBounds (getLocalBounds());
}

void KvqqChartView::paintOverChildren (juce::Graphics& g)
{
    analyserView.ruler.paintCursorReadout (g);
}
