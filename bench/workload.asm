; CPU workload cartridge for `tarvo-headless --bench`: a long, CPU-bound loop of mixed
; instructions that runs forever with interrupts disabled. It never halts and has no
; idle loop (no jump-to-self, no NOP/JMP pair), so every slice runs real instructions:
; register and memory ALU operations, shifts, string moves and scans, calls and returns,
; conditional jumps, and MUL/IMUL/DIV/IDIV with nonzero divisors.
;
; Assembled with: nasm -f bin -o tarvo-workload.wsc.raw bench/workload.asm

cpu 186
bits 16
org 0x0000

BUF_A   equ 0x0400      ; 256-byte work buffers in internal RAM
BUF_B   equ 0x0500
BUF_C   equ 0x0600
TABLE   equ 0x0700      ; 256 bytes for XLAT
VARS    equ 0x0800

start:
    cli
    cld
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x2000
    out 0xB2, al                ; no interrupt sources
    out 0x00, al                ; display off: the renderer has nothing to draw

    ; fill the buffers and the translation table
    mov di, BUF_A
    mov cx, 0x400
    mov ax, 0x3C5A
.fill:
    stosb
    add al, ah
    ror ah, 1
    loop .fill
    mov word [VARS + 0], 0x1234
    mov word [VARS + 2], 0x0007
    mov word [VARS + 4], 0xFEDC
    mov word [VARS + 6], 0x0000
    xor bp, bp                  ; iteration counter

outer:
    ; ---- ALU on registers ----
    mov ax, bp
    mov bx, 0x1357
    mov cx, 0x2468
    mov dx, 0x0F0F
    add ax, bx
    adc cx, ax
    sub dx, cx
    sbb bx, dx
    xor ax, dx
    and cx, 0x7F7F
    or dx, bx
    not ax
    neg bx
    inc cx
    dec dx
    rol ax, 3
    shr bx, 1
    sar cx, 2
    rcl dx, 1
    shl ax, 4
    xchg ax, dx
    cmp ax, bx
    jae .reg_ge
    add ax, 0x0101
.reg_ge:
    test cx, 0x0100
    jz .reg_z
    sub cx, 0x0011
.reg_z:

    ; ---- ALU with memory operands ----
    mov si, BUF_A
    mov bx, bp
    and bx, 0x00FE
    add [VARS + 0], ax
    adc [VARS + 2], dx
    sub [si + bx], cx
    xor [VARS + 4], bx
    or ax, [si + bx + 2]
    and dx, [VARS + 0]
    add byte [si + bx + 1], 3
    inc word [VARS + 6]
    cmp word [VARS + 6], 0x4000
    jb .mem_low
    mov word [VARS + 6], 0
.mem_low:
    shl word [VARS + 4], 1
    rcr word [VARS + 2], 1

    ; ---- multiply and divide (divisors never 0, quotients in range) ----
    mov ax, [VARS + 0]
    mov cx, 0x00C9
    mul cx                      ; DX:AX = AX * 201
    mov bx, 0x0211
    div bx                      ; quotient < 0x10000 since DX < 0x0211
    mov ax, bp
    and ax, 0x3FFF
    mov cx, -37
    imul cx
    mov bx, 61
    idiv bx
    mov al, [VARS + 4]
    mov cl, 13
    mul cl
    mov bl, 29
    div bl                      ; AX < 13 * 256, quotient < 256 / 29 * 13 < 256
    mov ax, bp
    and ax, 0x00FF
    sub ax, 0x0080
    mov bl, -7
    idiv bl
    imul dx, [VARS + 2], 5

    ; ---- string operations ----
    mov si, BUF_A
    mov di, BUF_B
    mov cx, 64
    rep movsw                   ; 128 bytes A -> B
    mov si, BUF_B
    mov di, BUF_C
    mov cx, 48
.copy_bytes:
    lodsb
    xor al, 0x55
    stosb
    loop .copy_bytes
    mov si, BUF_C
    mov di, BUF_A + 0x80
    mov cx, 32
    rep movsb
    mov di, BUF_C
    mov al, [BUF_A + 3]
    mov cx, 40
    repne scasb
    mov si, BUF_A
    mov di, BUF_B
    mov cx, 16
    repe cmpsb
    mov bx, TABLE
    mov si, BUF_C
    mov di, TABLE
    mov cx, 16
.translate:
    lodsb
    xlatb
    stosb
    loop .translate

    ; ---- calls, returns, stack ----
    mov ax, bp
    call mix16
    push ax
    call sum_bytes
    pop cx
    add ax, cx
    mov [VARS + 6], ax
    pusha
    mov cx, 5
    call countdown
    popa
    push word [VARS + 0]
    pop word [VARS + 2]

    ; ---- branches on data ----
    mov cx, 24
    mov si, BUF_B
.branchy:
    lodsb
    test al, 1
    jnz .odd
    add dx, ax
    jmp .next
.odd:
    sub dx, ax
    cmp dl, 0x40
    jl .next
    xor dh, 0x5A
.next:
    loop .branchy

    inc bp
    jmp outer

; AX -> AX mixed with shifts and a multiply.
mix16:
    push bx
    push dx
    mov bx, ax
    shl bx, 5
    xor ax, bx
    mov bx, ax
    shr bx, 3
    add ax, bx
    mov bx, 40503
    mul bx
    xor ax, dx
    pop dx
    pop bx
    ret

; Sum of the first 32 bytes of BUF_A in AX.
sum_bytes:
    push cx
    push si
    mov si, BUF_A
    mov cx, 32
    xor ax, ax
    xor dx, dx
.l: lodsb
    add dx, ax
    loop .l
    mov ax, dx
    pop si
    pop cx
    ret

; Recursive countdown: CX levels of CALL/RET.
countdown:
    dec cx
    jz .done
    call countdown
.done:
    ret

    times 0xFFF0 - ($ - $$) db 0xFF
    jmp 0xF000:start
    times 0xFFF6 - ($ - $$) db 0xFF
    db 0x00         ; developer id
    db 0x01         ; colour cartridge
    db 0x57         ; cart id
    db 0x01         ; version
    db 0x00         ; ROM size code
    db 0x00         ; no save memory
    db 0x00         ; flags
    db 0x00         ; no clock
    dw 0x0000       ; checksum, written by the build
