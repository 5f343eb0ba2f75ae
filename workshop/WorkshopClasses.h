#pragma once
// Registers the label designer ("TfrmWorkshop") with the editor registry.
void registerWorkshopClasses();
