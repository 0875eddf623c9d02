/*
 * Toggles the panel's game object, so its state outlives each hiding.
 */
#include "ui/BasePanel.h"

#include "engine/core/GameObject.h"

void BasePanel::Show() { gameObject().SetActive(true); }

void BasePanel::Hide() { gameObject().SetActive(false); }
