#pragma once
// Registers the goods screens in the screen registry: the goods list
// "F_Part" and the opening stock "F_PartBegin".

void registerGoodsScreens();
