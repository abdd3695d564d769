// The analysis map: the player's map page (map.js) with its own start view,
// and the loading message shown from initialize until the first route is
// centred. The host calls initialize, clearRoute, addSingleRoute, drawRoute,
// doMoveCenter and noData; the page calls back CallHostFunc("Initialized").
gLatVal = 35.172222;
gLngVal = 136.883333;

var playerInitialize = initialize;
initialize = function (filepath, src, notice) {
    indicateLoading();
    playerInitialize(filepath, src, notice);
};
