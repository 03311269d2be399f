<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Muestra esta ayuda.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Muestra la versión.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Empieza sin sonido (m lo activa).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Vuelve a jugar una repetición sin pantalla y dice si transcurre exactamente como se grabó: escribe seconds=N objects=M ticks=T (código de salida 0) o el primer segundo que difiere (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, un pequeño juego de habilidad con el ratón: mantén el puntero dentro del campo plateado
y lejos de los cuadrados que rebotan. Véase morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado «%1».</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Prueba «%1 --help».
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Una repetición para ver (un archivo .morvane-replay), en lugar del menú.</translation>
    </message>
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Participa en la clasificación mundial en esta dirección durante esta ejecución, sin cambiar los ajustes.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>El nombre en la clasificación mundial para esta ejecución.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Mejores tiempos</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objetos</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Aún no hay mejores tiempos.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Sin guardar: estos tiempos solo se conservan hasta que salgas.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ver</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>¡Haz clic en el campo para empezar!</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Tiempo: %1 s  Objetos: %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Aguantaste %n segundo ...</numerusform>
            <numerusform>Aguantaste %n segundos ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, un jueguito de habilidad con el ratón</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Nueva partida</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Sonido</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>El sonido está apagado. Haz clic o pulsa M para activarlo.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>El sonido está encendido. Haz clic o pulsa M para apagarlo.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>¡Nuevo récord: %1 s!</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Mejor tiempo: %1 s</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Ver la última partida</translation>
    </message>
    <message>
        <source>World table</source>
        <translation>Clasificación mundial</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Modo dios activado ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Difiere desde el segundo %1.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>La partida se cerró a los %1 s.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Espacio: pausa o seguir, Izquierda y Derecha: cinco segundos atrás o adelante, + y -: más rápido o más lento, Inicio: desde el principio, Escape: cerrar</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Repetición - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>En pausa: Espacio para seguir</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Espacio, Izq., Der., +, -, Inicio, Esc</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>No se puede ver la repetición %1: %2.</translation>
    </message>
</context>
<context>
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Sin participar.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>La dirección no se puede usar: %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>No se puede crear una clave: %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>Hace falta un nombre para participar.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>El nombre es rechazado: %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>otro jugador tiene este nombre</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>La clasificación mundial no responde; los resultados esperan y se enviarán más tarde.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Conectando con la clasificación mundial...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Participando como %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Participando como %1: un nombre registrado no cambia.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Clasificación mundial</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Dirección del servidor</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Tu nombre</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>Participar en la clasificación mundial</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Participar envía al servidor tu nombre, tus resultados y sus grabaciones; nada más.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De siempre</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objetos</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Tus partidas</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n partida espera para enviarse.</numerusform>
            <numerusform>%n partidas esperan para enviarse.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>La grabación de %1 no se puede descargar: %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>esperando para enviarse</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>enviada, en comprobación</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>en la clasificación</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>fuera de la clasificación: jugada sin tique</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>fuera de la clasificación: su tiempo no cuadra</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>fuera de la clasificación: su inicio nunca llegó al servidor</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>fuera de la clasificación: no se pudo comprobar</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>rechazada: %1</translation>
    </message>
</context>
<context>
    <name>WorldTablePage</name>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>Since Monday 00:00 UTC</source>
        <translation>Desde el lunes a las 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Desde hoy a las 00:00 UTC</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De todos los tiempos</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>La mejor partida de cada jugador, de todos los tiempos</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>Todavía no hay partidas en esta clasificación.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Esta página de la clasificación está vacía.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Jugador</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objetos</translation>
    </message>
    <message>
        <source>Date (UTC)</source>
        <translation>Fecha (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>← Previous</source>
        <translation>← Anterior</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Página %1</translation>
    </message>
    <message>
        <source>Next →</source>
        <translation>Siguiente →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane: la clasificación mundial</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Cada partida de las clasificaciones fue jugada de nuevo por el servidor, con las reglas del propio juego, antes de contar. Horas en UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Verificada, en las clasificaciones</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Verificada, jugada sin conexión</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Verificada, pero su duración no coincide con el reloj del servidor</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Verificada, pero su inicio nunca llegó al servidor</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Rechazada</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>No se pudo verificar</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>Esperando su repetición</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>Esperando a ser verificada</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Segundos de las partidas de %1 a lo largo del tiempo</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Todavía no hay partidas.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>¿Verificada?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Aquí no hay (o ya no hay) ningún jugador.</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Descargar la repetición</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Partidas: %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Mejor marca en las clasificaciones: %1 s</translation>
    </message>
</context>
</TS>
