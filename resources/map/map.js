// The map page. The host calls initialize(folder, tileUrl, tileNotice) once
// the page has loaded; the page loads the map library (Leaflet), builds the
// map and calls back CallHostFunc("Initialized"). Every argument arrives as
// a text; positions are decimal degrees with a decimal point.

var loading = false;
var cnt = 0;
var arrowMarker = null;
var nodeMarker = null;
var triggerMarker = null;
var arrowIcon = null;
var triggerIcon = null;
var nodeIcon = null;
var nodePath = null;
var FilePath = "";
var map = null;
var container = null;
var triggerMarkerArray = [];
var nodeMarkerArray = [];
var nodePathArray = [];
var gLatVal = 25.0;
var gLngVal = 178.0;

var tileUrl = "";
var tileNoticeText = "";
var tileNoticeCount = 0;
var tileLoaded = false;
var tileWatch = null;
var hostObject = null;
var readyToReport = false;

// The folder where the map library is looked for when no copy lies beside
// the page.
var systemLibraryFolder = "file:///usr/share/javascript/leaflet/";

if (typeof qt !== "undefined" && typeof QWebChannel !== "undefined") {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        hostObject = channel.objects.host;
        if (readyToReport)
            reportInitialized();
    });
}

function reportInitialized() {
    readyToReport = true;
    if (hostObject)
        hostObject.CallHostFunc("Initialized");
}

// A folder path as a URL: absolute paths become file URLs with every part
// escaped; anything else is kept as it is.
function folderUrl(path) {
    if (path.length > 0 && path.charAt(0) === "/")
        return "file://" + path.split("/").map(encodeURIComponent).join("/");
    return path;
}

function loadScript(sources, done) {
    if (sources.length === 0) {
        console.error("the map library could not be loaded");
        return;
    }
    var s = document.createElement("script");
    s.src = sources[0] + "leaflet.js";
    s.onload = function () { addStyle(sources[0]); done(); };
    s.onerror = function () {
        s.parentNode.removeChild(s);
        loadScript(sources.slice(1), done);
    };
    document.head.appendChild(s);
}

function addStyle(folder) {
    var l = document.createElement("link");
    l.rel = "stylesheet";
    l.href = folder + "leaflet.css";
    document.head.appendChild(l);
}

function initialize(filepath, src, notice) {
    FilePath = folderUrl(filepath || "");
    tileUrl = src || "";
    tileNoticeText = notice || "";
    if (typeof L !== "undefined") {
        start();
        return;
    }
    loadScript(["leaflet/", systemLibraryFolder], start);
}

function start() {
    container = document.getElementById("map_canvas");
    map = L.map(container, { zoomControl: true, attributionControl: true })
        .setView([gLatVal, gLngVal], 16);
    L.control.scale().addTo(map);
    var attribution = /openstreetmap\.org/i.test(tileUrl)
        ? "&copy; <a>OpenStreetMap</a> contributors" : "";
    var tiles = L.tileLayer(tileUrl, { maxZoom: 19, attribution: attribution });
    tiles.on("tileerror", showTileNotice);
    // A tile server that never answers says nothing: give it a while.
    tiles.on("tileload", function () { tileLoaded = true; });
    tiles.on("tileloadstart", function () {
        if (!tileWatch)
            tileWatch = setTimeout(function () { if (!tileLoaded) showTileNotice(); }, 15000);
    });
    tiles.addTo(map);

    arrowIcon = L.icon({ iconUrl: FilePath + "/arrow.png", iconSize: [18, 25], iconAnchor: [7, 27] });
    triggerIcon = L.icon({ iconUrl: FilePath + "/camera.png", iconSize: [19, 15], iconAnchor: [9, 7] });
    nodeIcon = L.icon({ iconUrl: FilePath + "/node.png", iconSize: [7, 7], iconAnchor: [3, 3] });

    document.addEventListener("contextmenu", function (e) { e.preventDefault(); }, true);
    reportInitialized();
}

// Said once: the map still shows the route on a blank background.
function showTileNotice() {
    if (tileNoticeCount > 0)
        return;
    tileNoticeCount = 1;
    var box = document.getElementById("tileNotice");
    box.textContent = tileNoticeText;
    box.style.display = "block";
    setTimeout(function () { box.style.display = "none"; }, 10000);
}

function showArrow() {
    if (arrowMarker)
        map.removeLayer(arrowMarker);
    arrowMarker = L.marker([gLatVal, gLngVal], { icon: arrowIcon, interactive: false, keyboard: false })
        .addTo(map);
}

function indicateLoading() {
    loading = true;
    var box = document.getElementById("loadingMessage");
    box.style.display = "block";
    placeLoading();
}

function placeLoading() {
    var box = document.getElementById("loadingMessage");
    if (!loading) {
        box.style.display = "none";
        return;
    }
    if (!container) {
        box.style.left = "80px";
        box.style.top = "130px";
    } else {
        box.style.left = Math.max(0, (container.clientWidth - box.offsetWidth) / 2) + "px";
        box.style.top = Math.max(0, (container.clientHeight - box.offsetHeight) / 2) + "px";
    }
    setTimeout(placeLoading, 300);
}

function doMoveCenter(latitude, longitude, EvtLgIdx, PointIdx) {
    loading = false;
    gLatVal = parseFloat(latitude);
    gLngVal = parseFloat(longitude);
    var target = L.latLng(gLatVal, gLngVal);
    // The player moves the map about once a second while it plays: a step
    // of less than a quarter of the view is made at once, since an animated
    // one has the engine draw pictures for most of that second.
    var size = map.getSize();
    var offset = map.latLngToContainerPoint(target).subtract(size.divideBy(2));
    var limit = Math.min(size.x, size.y) / 4;
    var small = Math.abs(offset.x) < limit && Math.abs(offset.y) < limit;
    map.panTo(target, { animate: !small });
    if (!arrowMarker)
        showArrow();
    arrowMarker.setLatLng(target);
}

function clearRoute() {
    cnt = 0;
    indicateLoading();
    if (nodePath) {
        map.removeLayer(nodePath);
        nodePath = null;
    }
    for (var i = 0; i < nodeMarkerArray.length; i++)
        map.removeLayer(nodeMarkerArray[i]);
    for (var j = 0; j < triggerMarkerArray.length; j++)
        map.removeLayer(triggerMarkerArray[j]);
    nodeMarker = null;
    triggerMarker = null;
    nodeMarkerArray = [];
    triggerMarkerArray = [];
    nodePathArray = [];
}

function addSingleRoute(lat, lng, evtLgIdx, frmIdx, evtType) {
    var point = L.latLng(parseFloat(lat), parseFloat(lng));
    nodePathArray[cnt] = point;
    cnt++;
    nodeMarker = L.marker(point, { icon: nodeIcon, interactive: false, keyboard: false }).addTo(map);
    nodeMarkerArray.push(nodeMarker);
}

function drawRoute(evtLgIdx) {
    if (nodePath)
        map.removeLayer(nodePath);
    nodePath = L.polyline(nodePathArray, { color: "#ff0000", opacity: 0.5, weight: 4 }).addTo(map);
}

function addRoute(lat, lng, evtLgIdx, frmIdx, evtType) {
    triggerMarker = L.marker([parseFloat(lat), parseFloat(lng)], { icon: triggerIcon, keyboard: false })
        .addTo(map);
    triggerMarkerArray.push(triggerMarker);
}

function noData() {
    loading = false;
}
