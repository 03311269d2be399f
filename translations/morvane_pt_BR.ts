<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Mostra esta ajuda.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Mostra a versão.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Inicia sem som (m liga o som).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Joga um replay de novo sem tela e diz se ele acontece exatamente como foi gravado: escreve seconds=N objects=M ticks=T (código de saída 0) ou o primeiro segundo que difere (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, um pequeno jogo de habilidade com o mouse: mantenha o ponteiro dentro do campo prateado
e longe dos quadrados que quicam. Veja morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Tente &quot;%1 --help&quot;.
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Um replay para assistir (um arquivo .morvane-replay), em vez do menu.</translation>
    </message>
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Participa do placar mundial neste endereço nesta execução, sem mudar as configurações.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>O nome no placar mundial nesta execução.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Melhores tempos</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posição</translation>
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
        <translation>Data</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Ainda não há melhores tempos.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Não salvos: estes tempos ficam guardados só até você sair.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Assistir</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>Clique no campo para começar!</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Tempo: %1 s  Objetos: %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Você aguentou %n segundo ...</numerusform>
            <numerusform>Você aguentou %n segundos ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, um joguinho de habilidade com o mouse</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Novo jogo</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Som</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>O som está desligado. Clique ou aperte M para ligá-lo.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>O som está ligado. Clique ou aperte M para desligá-lo.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>Novo recorde: %1 s!</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Melhor tempo: %1 s</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Assistir à última partida</translation>
    </message>
    <message>
        <source>World table</source>
        <translation>Placar mundial</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Modo deus ativado ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Difere a partir do segundo %1.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>A partida foi fechada aos %1 s.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Espaço: pausar ou continuar, Esquerda e Direita: cinco segundos para trás ou para a frente, + e -: mais rápido ou mais devagar, Home: do começo, Esc: fechar</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Replay - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>Pausado: Espaço continua</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Espaço, Esquerda, Direita, +, -, Home, Esc</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>Não é possível assistir ao replay %1: %2.</translation>
    </message>
</context>
<context>
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Sem participar.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>O endereço não pode ser usado: %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>Não é possível criar uma chave: %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>É preciso um nome para participar.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>O nome foi recusado: %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>outro jogador tem este nome</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>O placar mundial não responde; os resultados esperam e serão enviados depois.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Conectando ao placar mundial...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Participando como %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Participando como %1: um nome registrado não muda.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Placar mundial</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Endereço do servidor</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Seu nome</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>Participar do placar mundial</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Participar envia ao servidor seu nome, seus resultados e suas gravações; nada mais.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De todos os tempos</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posição</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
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
        <translation>Replay</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Suas partidas</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Situação</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n partida aguardando envio.</numerusform>
            <numerusform>%n partidas aguardando envio.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Assistir</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>A gravação de %1 não pode ser baixada: %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>aguardando envio</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>enviada, em verificação</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>no placar</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>fora do placar: jogada sem bilhete</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>fora do placar: seu tempo não confere</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>fora do placar: seu início nunca chegou ao servidor</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>fora do placar: não foi possível verificá-la</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>recusada: %1</translation>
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
        <translation>Desde segunda-feira às 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Desde hoje às 00:00 UTC</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De todos os tempos</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>A melhor partida de cada jogador, de todos os tempos</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>Ainda não há partidas neste placar.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Esta página do placar está vazia.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Posição</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Jogador</translation>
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
        <translation>Data (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Baixar</translation>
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
        <translation>Próxima →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane: o placar mundial</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Cada partida nos placares foi jogada de novo pelo servidor, pelas regras do próprio jogo, antes de contar. Horários em UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Verificada, nos placares</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Verificada, jogada offline</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Verificada, mas sua duração não bate com o relógio do servidor</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Verificada, mas seu início nunca chegou ao servidor</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Recusada</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>Não foi possível verificá-la</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>Aguardando seu replay</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>Aguardando verificação</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Segundos das partidas de %1 ao longo do tempo</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Ainda não há partidas.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>Verificada?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Não há (mais) nenhum jogador aqui.</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Baixar o replay</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Partidas: %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Melhor marca nos placares: %1 s</translation>
    </message>
</context>
</TS>
